#include "app/daily_jobs.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "util/server_log.h"

#include <QMutex>

#include <chrono>
#include <exception>
#include <vector>

namespace DailyJobs {

namespace {
struct Entry {
    const char *name;
    Run run;
};
std::vector<Entry> &registry()
{
    static std::vector<Entry> jobs;
    return jobs;
}
} // namespace

Job::Job(const char *name, Run run)
{
    registry().push_back(Entry { name, run });
}

void runAll(ServerContext &ctx, const QDate &today)
{
    // One run at a time: the start's run and a test's own never overlap.
    static QMutex running;
    QMutexLocker lock(&running);
    for (const Entry &job : registry()) {
        try {
            job.run(ctx, today);
        } catch (const std::exception &e) {
            ServerLog::warn(QStringLiteral("daily job %1 failed: %2")
                                .arg(QLatin1String(job.name), QString::fromUtf8(e.what())));
        }
    }
}

} // namespace DailyJobs

namespace {
QDate localToday()
{
    return fromSeconds(Clock::instance().nowSeconds()).date();
}
} // namespace

void DailyRunner::start()
{
    if (_thread.joinable())
        return;
    _stopping = false;
    _thread = std::thread([this] { loop(); });
}

void DailyRunner::stop()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void DailyRunner::loop()
{
    QDate last;
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        const QDate today = localToday();
        if (today != last) {
            lock.unlock();
            DailyJobs::runAll(_ctx, today);
            lock.lock();
            last = today;
            continue;
        }
        // Looked at every few minutes rather than slept until midnight, so a
        // clock set forward or a daylight-saving change is noticed too.
        _wake.wait_for(lock, std::chrono::minutes(5), [this] { return _stopping; });
    }
}
