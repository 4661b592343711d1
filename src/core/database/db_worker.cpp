#include "core/database/db_worker.h"

#include <QDebug>

#include <chrono>

DbWorker::DbWorker()
{
    setObjectName(QStringLiteral("dovane-db"));
    start();
}

DbWorker::~DbWorker()
{
    stop(nullptr);
}

bool DbWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            qWarning("数据库线程已停止, 任务被拒绝");
            return false;
        }
        _jobs.push_back(std::move(job));
    }
    _ready.notify_one();
    return true;
}

void DbWorker::stop(std::function<void()> last)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        if (last)
            _jobs.push_back(std::move(last));
        _stopping = true;
    }
    _ready.notify_one();
    wait();
}

void DbWorker::run()
{
    bool workedSinceIdle = false;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            const auto due = [this] { return _stopping || !_jobs.empty(); };
            if (workedSinceIdle && _idleJob) {
                if (!_ready.wait_for(lock, _idleAfter, due)) {
                    std::function<void()> idle = _idleJob;
                    workedSinceIdle = false;
                    lock.unlock();
                    try {
                        idle();
                    } catch (...) {
                        qWarning("数据库空闲任务异常");
                    }
                    continue;
                }
            } else {
                _ready.wait(lock, due);
            }
            if (_jobs.empty())
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        workedSinceIdle = true;
        const bool timed = static_cast<bool>(_timer);
        const qint64 started = timed ? steadyNs() : 0;
        try {
            job();
        } catch (const std::exception &e) {
            qWarning() << "数据库任务异常" << e.what();
        } catch (...) {
            qWarning("数据库任务异常");
        }
        if (timed && _timer)
            _timer(started, steadyNs());
    }
}

void DbWorker::setIdleJob(std::chrono::milliseconds after, std::function<void()> job)
{
    std::lock_guard lock(_mutex);
    _idleAfter = after;
    _idleJob = std::move(job);
}

void DbWorker::setJobTimer(JobTimer timer)
{
    post([this, timer = std::move(timer)] { _timer = timer; });
}

qint64 DbWorker::steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
