#pragma once

#include <QDate>

#include <condition_variable>
#include <mutex>
#include <thread>

class ServerContext;

// Work the server does once a day (the bills schedules make): each job runs
// when the server starts and again on the first minute of every new local
// day, on a thread of its own. A job registers from a static object in its
// module's file:
//   static const DailyJobs::Job job("schedules", [](ServerContext &ctx, const QDate &today) { ... });
namespace DailyJobs {
using Run = void (*)(ServerContext &, const QDate &today);
struct Job {
    Job(const char *name, Run run);
};
// Every job for that day; a job that throws is logged and the others run.
void runAll(ServerContext &ctx, const QDate &today);
} // namespace DailyJobs

class DailyRunner {
public:
    explicit DailyRunner(ServerContext &ctx)
        : _ctx(ctx)
    {
    }
    ~DailyRunner() { stop(); }
    DailyRunner(const DailyRunner &) = delete;
    DailyRunner &operator=(const DailyRunner &) = delete;

    void start();
    void stop();

private:
    void loop();

    ServerContext &_ctx;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
};
