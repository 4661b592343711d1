/*
 * Drives AppInit::run with hooks that write their names into one shared log, so the order of the
 * steps can be read back as a list. Some hooks finish at once, some only after a turn of the event
 * loop, one throws and one stays suspended, which covers the ways a step can behave. The hooks
 * keep pointers into their Fixture, so it has to outlive the run and whatever the run leaves
 * suspended. The tests compare the log with the report's lists of failed and skipped steps.
 */
#include "core/startup/app_init.h"
#include "support/await.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>
#include <utility>

namespace {
QCoro::Task<> record(QStringList *log, QString name)
{
    log->append(name);
    co_return;
}

// Logs only after a real suspension. If start-up did not wait for such a step, the names of later
// steps would come before this one in the log.
QCoro::Task<> recordAfterATurn(QStringList *log, QString name)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    log->append(name);
}

// The co_return is never reached, but it makes this a coroutine: the exception is then held in the
// task and comes out where the task is awaited, not at the call.
QCoro::Task<> failing(QStringList *log, QString name)
{
    log->append(name);
    throw std::runtime_error("no device information");
    co_return;
}

// Waits until its fixture lets it go: a step still running when start-up
// has ended, whose frame still ends with its test.
struct Parked {
    std::coroutine_handle<> *slot;
    bool await_ready() const noexcept { return false; }
    // Hands the suspended coroutine's handle to the slot's owner, who must resume it for the frame
    // to be freed.
    void await_suspend(std::coroutine_handle<> waiting) noexcept { *slot = waiting; }
    void await_resume() const noexcept { }
};

QCoro::Task<> untilReleased(std::coroutine_handle<> *slot)
{
    co_await Parked { slot };
}

struct Fixture {
    QStringList log;
    QString userId = "u1";
    bool analyticsOn = false;
    // Empty until the analytics hook runs, which tells "never called" from "called with false".
    std::optional<bool> analyticsEnabled;
    QList<int> scheduledDelays;
    std::function<void()> scheduled;
    std::coroutine_handle<> parked;

    // Resuming lets the parked coroutine run to its end and free its frame. The handle is cleared
    // first, so it can't be resumed twice.
    ~Fixture()
    {
        if (parked)
            std::exchange(parked, {}).resume();
    }

    AppInitHooks hooks()
    {
        AppInitHooks h;
        QStringList *l = &log;
        h.openSettings = [l] { return recordAfterATurn(l, "settings"); };
        h.readAccount = [l] { l->append("account"); };
        h.recordStartTime = [l] { l->append("start time"); };
        h.initMoneyFormatter = [l] { return record(l, "money formatter"); };
        h.readDeviceInfo = [l] { return failing(l, "device info"); };
        h.selectDatabaseEngine = [l] { l->append("database engine"); };
        h.installProxyOverride = [l] { l->append("proxy"); };
        h.configureFeedback = [this] {
            log.append("feedback");
            return untilReleased(&parked);
        };
        h.analyticsSwitch = [this] { return analyticsOn; };
        h.initAnalytics = [this](bool on) {
            log.append("analytics");
            analyticsEnabled = on;
        };
        h.signedInUserId = [this] { return userId; };
        h.identifyAnalyticsUser = [this](const QString &id) { log.append("identify " + id); };
        h.loadCatalogue = [l] { return recordAfterATurn(l, "catalogue"); };
        h.restoreCurrentBook = [l] { return record(l, "book"); };
        h.startupCleanup = [l] { return record(l, "cleanup"); };
        // Keeps the callback instead of starting a timer, so a test can check the delay and fire
        // the clean-up itself without waiting.
        h.schedule = [this](int ms, std::function<void()> f) {
            scheduledDelays << ms;
            scheduled = std::move(f);
            log.append("cleanup scheduled");
        };
        h.initPlatformVersion = [l] { return record(l, "platform version"); };
        return h;
    }
};
} // namespace

TEST(AppInit, RunsEveryStepInOrderAndGoesOnPastAFailingOne)
{
    Fixture f;
    const StartupReport report = awaitTask(AppInit::run(f.hooks()));
    EXPECT_EQ(f.log,
        QStringList({ "settings", "account", "start time", "money formatter", "device info",
            "database engine", "proxy", "feedback", "analytics", "identify u1", "catalogue", "book",
            "cleanup scheduled", "platform version" }));
    // The device step's exception ends up here under the step's name, while the log above shows
    // the later steps still ran.
    EXPECT_EQ(report.failed, QStringList({ "DeviceInfoCompat.init" }));
    EXPECT_TRUE(report.skipped.isEmpty());
    // The feedback client never finishing did not hold start-up.
    EXPECT_EQ(report.ran.size(), 14);
    // Clean-up only runs when its timer fires, ten seconds on.
    EXPECT_EQ(f.scheduledDelays, QList<int>({ 10000 }));
    ASSERT_TRUE(f.scheduled);
    // Stands in for the timer firing; the log then gains "cleanup", which was absent while it was
    // only scheduled.
    f.scheduled();
    pumpEvents(5);
    EXPECT_EQ(f.log.last(), "cleanup");
}

TEST(AppInit, AnalyticsFollowsItsSwitchAndIdentifiesOnlyASignedInUser)
{
    struct Case {
        bool switchOn;
        QString user;
        bool identified;
    };
    // The last case has the switch off and a user signed in: identifying depends on the user
    // alone.
    const Case cases[]
        = { { false, "", false }, { true, "", false }, { true, "42", true }, { false, "42", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.switchOn << " '" << c.user.toStdString() << "'");
        Fixture f;
        f.analyticsOn = c.switchOn;
        f.userId = c.user;
        awaitTask(AppInit::run(f.hooks()));
        // An empty optional does not equal false, so this also demands that the hook was called
        // when the switch is off.
        EXPECT_EQ(f.analyticsEnabled, c.switchOn);
        // For an empty user this looks for the bare "identify ", which an identification with an
        // empty id would have left.
        EXPECT_EQ(f.log.contains("identify " + c.user), c.identified);
    }
}

TEST(AppInit, StepsWithoutAnOwnerAreSkippedByName)
{
    Fixture f;
    AppInitHooks h = f.hooks();
    h.readDeviceInfo = nullptr;
    h.initAnalytics = nullptr;
    const StartupReport report = awaitTask(AppInit::run(h));
    EXPECT_EQ(report.skipped, QStringList({ "DeviceInfoCompat.init", "OpenPanel.init" }));
    // The usual failing step is the device one, and it was taken out above, so nothing is left to
    // fail.
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(f.log.last(), "platform version");
}

TEST(AppInit, ASynchronousStepThatThrowsIsCaughtToo)
{
    Fixture f;
    AppInitHooks h = f.hooks();
    // A plain function, not a coroutine: it throws out of the call itself, before there is any
    // task to await.
    h.readAccount = [] { throw std::runtime_error("unreadable user"); };
    const StartupReport report = awaitTask(AppInit::run(h));
    EXPECT_EQ(report.failed, QStringList({ "AccountManager.init", "DeviceInfoCompat.init" }));
    EXPECT_EQ(f.log.last(), "platform version");
}
