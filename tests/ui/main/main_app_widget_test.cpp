#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "support/await.h"
#include "ui/main/main_app_widget.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}
QCoro::Task<> noteRepair(QStringList *log)
{
    log->append("repair dialog");
    co_return;
}

struct RootFixture {
    QStringList log;
    bool lockSet = false;
    bool quickOpen = false;
    bool damaged = false;
    std::function<void(bool)> finishUnlock;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000000);

    RootFixture() { Clock::setInstance(clock); }
    ~RootFixture() { Clock::setInstance(nullptr); }

    RootPageHooks hooks()
    {
        RootPageHooks h;
        h.initNativeMethodChannel = [this](MainAppWidget *) { log << "channel"; };
        h.readLockSettings = [this] { log << "lock settings"; };
        h.lockIsSet = [this] { return lockSet; };
        h.quickOpenOn = [this] { return quickOpen; };
        h.checkDatabaseDamaged = [this] { return answer(damaged); };
        h.interruptSync = [this] { log << "interrupt sync"; };
        h.offerRepair = [this] { return noteRepair(&log); };
        h.trackAppStart = [this](const QString &type) { log << "app_start " + type; };
        h.openNewBill = [this] { log << "new bill"; };
        h.buildLockScreen = [this](std::function<void(bool)> done) -> QWidget * {
            finishUnlock = std::move(done);
            auto *w = new QLabel("locked");
            w->setObjectName("lock_screen");
            return w;
        };
        return h;
    }
};
} // namespace

TEST(MainAppWidget, WithoutALockTheFirstFrameTracksTheStartAndQuickOpens)
{
    RootFixture f;
    f.quickOpen = true;
    MainAppWidget page(f.hooks());
    page.resize(800, 600);
    page.show();
    // The first frame's work, then the new bill after the delay: a loaded
    // machine may reach both before the test looks, so the order is checked.
    EXPECT_TRUE(pumpUntil([&] { return f.log.size() >= 3; }, 2000)) << f.log.join(',').toStdString();
    EXPECT_EQ(page.lockScreen(), nullptr);
    EXPECT_EQ(f.log.mid(0, 3), QStringList({ "channel", "lock settings", "app_start quick_open" }));
    EXPECT_TRUE(pumpUntil([&] { return !f.log.isEmpty() && f.log.last() == "new bill"; },
        MainAppWidget::kQuickOpenDelayMs + 2000))
        << f.log.join(',').toStdString();
    EXPECT_EQ(f.log, QStringList({ "channel", "lock settings", "app_start quick_open", "new bill" }));
}

TEST(MainAppWidget, AnExternalOpeningWithinTheDelayCancelsQuickOpen)
{
    RootFixture f;
    f.quickOpen = true;
    MainAppWidget page(f.hooks());
    page.show();
    // Marked as soon as the first frame has started the delay: a fixed pump
    // first could outlast the whole delay on a loaded machine.
    ASSERT_TRUE(pumpUntil([&] { return f.log.contains("app_start quick_open"); }, 5000))
        << f.log.join(',').toStdString();
    page.markOpenedExternally();
    pumpEvents(MainAppWidget::kQuickOpenDelayMs + 50);
    EXPECT_FALSE(f.log.contains("new bill"));
}

TEST(MainAppWidget, ALockShowsAtOnceAndQuickOpenWaitsForASuccessfulUnlock)
{
    RootFixture f;
    f.lockSet = true;
    f.quickOpen = true;
    MainAppWidget page(f.hooks());
    page.show();
    pumpEvents(5);
    ASSERT_NE(page.findChild<QWidget *>("lock_screen"), nullptr);
    EXPECT_TRUE(f.log.contains("app_start password"));
    ASSERT_TRUE(f.finishUnlock);
    f.finishUnlock(false);
    pumpEvents(MainAppWidget::kQuickOpenDelayMs + 50);
    EXPECT_NE(page.lockScreen(), nullptr) << "a failed unlock keeps the lock";
    EXPECT_FALSE(f.log.contains("new bill"));
    f.finishUnlock(true);
    EXPECT_TRUE(pumpUntil([&] { return !f.log.isEmpty() && f.log.last() == "new bill"; },
        MainAppWidget::kQuickOpenDelayMs + 2000))
        << f.log.join(',').toStdString();
    EXPECT_EQ(page.lockScreen(), nullptr);
}

TEST(MainAppWidget, ResumingRelocksOnlyAfterMoreThanAMinuteAndAnAccountChangeRelocks)
{
    RootFixture f;
    f.lockSet = true;
    MainAppWidget page(f.hooks());
    page.show();
    pumpEvents(5);
    f.finishUnlock(true);
    EXPECT_EQ(page.lockScreen(), nullptr);

    page.onPause();
    f.clock->advanceMs(60000);
    page.onResume();
    EXPECT_EQ(page.lockScreen(), nullptr);
    page.onPause();
    f.clock->advanceMs(60001);
    page.onResume();
    EXPECT_NE(page.lockScreen(), nullptr);
    f.finishUnlock(true);

    f.log.clear();
    eventBus().sendEvent("account.change", true);
    EXPECT_NE(page.lockScreen(), nullptr);
    EXPECT_EQ(f.log, QStringList({ "lock settings" }));
}

TEST(MainAppWidget, ADamagedDatabaseStopsSyncThenOffersTheRepair)
{
    for (bool damaged : { false, true }) {
        RootFixture f;
        f.damaged = damaged;
        MainAppWidget page(f.hooks());
        page.show();
        const QStringList expected
            = damaged ? QStringList({ "interrupt sync", "repair dialog" }) : QStringList();
        const auto tail = [&] { return f.log.filter(QRegularExpression("sync|repair")); };
        if (damaged)
            pumpUntil([&] { return tail() == expected; }, MainAppWidget::kCheckDbDelayMs + 5000);
        else
            pumpEvents(MainAppWidget::kCheckDbDelayMs + 200); // nothing comes once the check's time passed
        EXPECT_EQ(tail(), expected) << damaged;
    }
}

// The check waits after the first frame; a page closed meanwhile (a window
// closed soon after it opened) ends that wait with it, rather than leaving the
// task suspended with the closed page's hooks, and never runs the check.
TEST(MainAppWidget, ClosingThePageWhileTheCheckWaitsEndsTheCheck)
{
    RootFixture f;
    f.damaged = true;
    auto page = std::make_unique<MainAppWidget>(f.hooks());
    page->show();
    // The check starts its wait in the same step as the start is tracked.
    ASSERT_TRUE(pumpUntil([&] { return f.log.filter("app_start").size() == 1; }, 5000));
    const int waiting = FireAndForget::running();
    page.reset();
    EXPECT_EQ(FireAndForget::running(), waiting - 1);
    EXPECT_TRUE(f.log.filter(QRegularExpression("sync|repair")).isEmpty()) << f.log.join(',').toStdString();
}

// X11 reports no hidden application, only the window going away: a real
// hide or minimise of the window that holds the page counts as background.
TEST(MainAppWidget, AHiddenOrMinimisedWindowRelocksAfterMoreThanAMinute)
{
    struct Case {
        const char *how;
        qint64 awayMs;
        bool locks;
    };
    const Case cases[] = {
        { "hide", 60000, false },
        { "hide", 60001, true },
        { "minimise", 60000, false },
        { "minimise", 60001, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.awayMs);
        RootFixture f;
        f.lockSet = true;
        QWidget top;
        top.resize(800, 600);
        auto *page = new MainAppWidget(f.hooks(), &top);
        top.show();
        top.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
        ASSERT_TRUE(f.finishUnlock);
        f.finishUnlock(true);
        ASSERT_EQ(page->lockScreen(), nullptr);

        if (QString(c.how) == "hide") {
            top.hide();
            QTRY_VERIFY(page->state().lastPauseTime() > 0);
            f.clock->advanceMs(c.awayMs);
            top.show();
        } else {
            top.showMinimized();
            QTRY_VERIFY(page->state().lastPauseTime() > 0);
            f.clock->advanceMs(c.awayMs);
            top.showNormal();
        }
        top.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
        if (c.locks) {
            QTRY_VERIFY(page->lockScreen() != nullptr);
            EXPECT_EQ(page->lockScreen()->parentWidget(), &top) << "covers the whole window";
        } else {
            QTRY_COMPARE(page->state().lastPauseTime(), 0);
            EXPECT_EQ(page->lockScreen(), nullptr);
        }
    }
}

TEST(MainAppWidget, GoingAwayWhileLockedNeverUnlocks)
{
    RootFixture f;
    f.lockSet = true;
    QWidget top;
    auto *page = new MainAppWidget(f.hooks(), &top);
    top.show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    ASSERT_NE(page->lockScreen(), nullptr);
    top.hide();
    f.clock->advanceMs(1000);
    top.show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    pumpEvents(5);
    EXPECT_NE(page->lockScreen(), nullptr);
    EXPECT_EQ(page->state().lastPauseTime(), -1) << "a short absence of a locked page is no unlock";
}
