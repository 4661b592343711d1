#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/async/owned_wait.h"
#include "support/error_reports.h"
#include "ui/main/app_shell.h"
#include "utils/crash/crash_catcher.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {
class ThrowingObject : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler broke");
        return QObject::event(e);
    }
};

QCoro::Task<> failingTask(const char *text)
{
    throw std::runtime_error(text);
    co_return;
}

class CrashCatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>(1700000000000);
        Clock::setInstance(clock);
        AppShell::defaultHooks().initCatcher();
    }
    void TearDown() override
    {
        CrashCatcher::resetForTest();
        Clock::setInstance(nullptr);
    }
    std::shared_ptr<ManualClock> clock;
    ErrorReports reports;
};
} // namespace

// The start-up's catcher sends what escaped to the analytics endpoint
// through the crash handler.
TEST_F(CrashCatcherTest, FatalMessagesEventHandlersAndBackgroundTasksAreReported)
{
    ASSERT_TRUE(CrashCatcher::installed());

    // The installed Qt message handler, called as Qt would before aborting.
    const QtMessageHandler installed = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(installed);
    installed(QtFatalMsg, QMessageLogContext("bill_page.cpp", 12, "void BillPage::save()", "default"),
        QStringLiteral("fatal boom"));
    // The upload has left before the handler returns: Qt aborts right after.
    EXPECT_EQ(reports.messages(), QStringList { "fatal boom" });

    ThrowingObject receiver;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));

    fireAndForget(failingTask("task broke"), "sync");

    QStringList sent = reports.waitFor(3);
    ASSERT_EQ(sent.size(), 3);
    sent.sort();
    EXPECT_EQ(sent, (QStringList { "event handler: handler broke", "fatal boom", "sync: task broke" }));
    const Json fatal = reports.errorProperties().first();
    EXPECT_EQ(fatal.value("stack_trace", std::string()), "void BillPage::save() (bill_page.cpp:12)\r\n");
}

TEST_F(CrashCatcherTest, TheSameErrorWithinThreeSecondsIsReportedOnce)
{
    for (const qint64 stepMs : { 0, 2999, 2, 2999 }) {
        clock->advanceMs(stepMs);
        fireAndForget(failingTask("same"), "sync");
    }
    fireAndForget(failingTask("other"), "sync");
    // Counted at 0 and 3001; 2999 and 6000 fall inside the window of the
    // report before them; "other" differs.
    QStringList sent = reports.waitFor(3);
    pumpEvents(200);
    sent = reports.messages();
    sent.sort();
    EXPECT_EQ(sent, (QStringList { "sync: other", "sync: same", "sync: same" }));
}

TEST_F(CrashCatcherTest, AHandlerThatNeverEndsDoesNotHoldUpTheExit)
{
    // A handler stuck waiting: the exit waits at most the handler time-out.
    // It waits on a gate the test lets go at its end, so the test leaves no
    // task behind.
    static QPointer<QObject> gate;
    auto stuck = std::make_unique<QObject>();
    gate = stuck.get();
    CrashCatcher::install({ 200, 3000 }, [](CrashReport) -> QCoro::Task<bool> {
        co_await OwnedWait(gate.data(), std::chrono::seconds(30));
        co_return true;
    });
    const int before = FireAndForget::running();
    CrashCatcher::report(QStringLiteral("stuck"));
    EXPECT_EQ(FireAndForget::running(), before + 1);
    CrashCatcher::drainBeforeExit(before);
    EXPECT_EQ(FireAndForget::running(), before + 1);
    stuck.reset();
    EXPECT_EQ(FireAndForget::running(), before);
}
