/*
 * Runs start-up steps one after another and sorts their names into ran, failed and skipped. The
 * factories store a body as a coroutine to call; the sequence then waits for it or passes it to
 * fireAndForget. An exception from a step becomes a log line and does not end the sequence.
 */
#include "core/startup/startup_sequence.h"

#include "core/async/fire_and_forget.h"
#include "utils/logger/logger.h"

#include <QDebug>

#include <exception>

namespace {
// The body is taken by value, so the coroutine frame owns it while it runs.
QCoro::Task<> runSync(std::function<void()> body)
{
    body();
    co_return;
}

QString describe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
// A detached step logs its own failure under its name.
QCoro::Task<> detachedStep(QString name, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qWarning().noquote() << "start-up:" << name << "failed:" << describe(std::current_exception());
    }
}
} // namespace

StartupStep StartupStep::sync(QString name, std::function<void()> body)
{
    // An empty body leaves run empty, which the sequence reports as skipped; wrapping it would
    // throw when called.
    StartupStep s { std::move(name), Mode::Awaited, {} };
    if (body)
        s.run = [body]() { return runSync(body); };
    return s;
}

StartupStep StartupStep::awaited(QString name, std::function<QCoro::Task<>()> body)
{
    return { std::move(name), Mode::Awaited, std::move(body) };
}

StartupStep StartupStep::detached(QString name, std::function<QCoro::Task<>()> body)
{
    return { std::move(name), Mode::Detached, std::move(body) };
}

QCoro::Task<StartupReport> StartupSequence::run(std::vector<StartupStep> steps)
{
    StartupReport report;
    for (auto &step : steps) {
        if (!step.run) {
            qCDebug(lcDovane).noquote() << "start-up:" << step.name << "not wired, skipped";
            report.skipped << step.name;
            continue;
        }
        std::exception_ptr failure;
        try {
            if (step.mode == StartupStep::Mode::Detached) {
                // A throw while the task is being made counts as this step's failure; one from
                // inside the task is caught by detachedStep and does not reach the report.
                fireAndForget(detachedStep(step.name, step.run()), "start-up step");
            } else {
                co_await step.run();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Added before the failure is looked at, so a step that threw stands in both ran and
        // failed.
        report.ran << step.name;
        if (failure) {
            qWarning().noquote() << "start-up:" << step.name << "failed:" << describe(failure);
            report.failed << step.name;
        }
    }
    co_return report;
}
