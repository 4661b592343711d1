#pragma once

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The database thread: runs posted jobs one at a time, in posting order,
// until stopped. It has no event loop; jobs report back by posting to the
// caller's thread themselves.
class DbWorker : public QThread {
public:
    DbWorker();
    ~DbWorker() override;

    // False once the thread is stopping: the job is not taken.
    bool post(std::function<void()> job);
    // Runs the jobs already posted, then `last`, then ends the thread.
    void stop(std::function<void()> last);
    // Benchmarks: told the start and end of every later job (steady clock,
    // nanoseconds), on the database thread; none to stop.
    using JobTimer = std::function<void(qint64 startNs, qint64 endNs)>;
    void setJobTimer(JobTimer timer);
    static qint64 steadyNs();
    // Run once the thread has waited `after` with nothing to do, after jobs
    // ran (not again until more did).
    void setIdleJob(std::chrono::milliseconds after, std::function<void()> job);

protected:
    void run() override;

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    JobTimer _timer; // database thread only
    std::chrono::milliseconds _idleAfter { 0 };
    std::function<void()> _idleJob;
};
