/*
 * Checks the home page's sync entry and the small sync button against the shared sync state
 * provider. Tests push a state into the provider and expect the widgets to follow at once, without
 * pumping events. The last pull time and the start action are faked through a Source that reads
 * and writes fixture members, and toasts are caught by a sink.
 */
#include "ui/sync/sync_entry_widget.h"
#include "ui/sync/sync_ing_action_button.h"

#include "core/core/l10n/text_state_guard.h"
#include "core/functions.h"
#include "core/l10n/app_locale.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s_base.h"
#include "support/await.h"
#include "support/scoped_clock.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class SyncWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(AppLocale::of("en", QStringLiteral("US")));
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        // The provider is shared between tests, so each one starts from idle and TearDown returns
        // to it.
        syncStateProvider().set({ false, 0 });
    }
    void TearDown() override
    {
        syncStateProvider().set({ false, 0 });
        // The sink captures this fixture and must be removed before the fixture is destroyed.
        setToastSink({});
    }
    SyncEntryWidget::Source source()
    {
        // The pull time is read through a lambda, so a test can change lastSync after the widget
        // has been built.
        return { [this] { return lastSync; }, [this] { ++starts; } };
    }
    QString status(SyncEntryWidget &w) { return w.findChild<QLabel *>("sync_entry_status")->text(); }
    bool indicatorShown(SyncEntryWidget &w)
    {
        // Tests the widget's own hidden flag, because isVisible would be false for any child of a
        // window that was never shown.
        return !w.findChild<QWidget *>("sync_entry_indicator")->isHidden();
    }

    TextStateGuard texts;
    QStringList toasts;
    qint64 lastSync = 0;
    int starts = 0;
};

TEST_F(SyncWidgetsTest, EntryFollowsTheStateAndVanishesOnceAPullTimeIsStored)
{
    QWidget home;
    SyncEntryWidget &w = *new SyncEntryWidget(true, &home, source());
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(status(w), QStringLiteral("点击开始同步"));
    EXPECT_FALSE(indicatorShown(w));

    syncStateProvider().set({ true, 0 });
    EXPECT_EQ(status(w), QStringLiteral("Syncing......"));
    EXPECT_TRUE(indicatorShown(w));
    syncStateProvider().set({ true, 12 });
    EXPECT_EQ(status(w), QStringLiteral("Syncing...(12)..."));

    // Changing lastSync notifies nobody. The entry notices it here through the state change that
    // follows, and further down through the explicit rebuild.
    lastSync = 1700000000;
    syncStateProvider().set({ false, 0 });
    EXPECT_TRUE(w.isHidden());
    lastSync = 0; // after a sync reset
    w.rebuild();
    EXPECT_FALSE(w.isHidden());
}

// The home makes its cards before it places them: an entry made without a
// parent is no window of its own (which would take the activation from the
// app's window), and shows or stays hidden with the card it is placed in.
TEST_F(SyncWidgetsTest, AnEntryMadeBeforeItIsPlacedIsNoWindowOfItsOwn)
{
    // Zero stands for no pull yet and must show the entry; any stored time must keep it hidden
    // even when its parent is shown.
    for (const qint64 pulled : { qint64(0), qint64(1700000000) }) {
        SCOPED_TRACE(pulled);
        lastSync = pulled;
        auto *w = new SyncEntryWidget(true, nullptr, source());
        EXPECT_FALSE(w->isVisible());
        QWidget home;
        auto *column = new QVBoxLayout(&home);
        column->addWidget(w);
        home.show();
        EXPECT_EQ(w->isVisible(), pulled == 0);
    }
}

// A tap looks at the clock after the event; a double tap starts at once.
TEST_F(SyncWidgetsTest, TapStartsOnlyThreeSecondsAfterTheLastPull)
{
    struct Case {
        qint64 nowMs;
        int starts;
        bool tooQuick;
    };
    // lastSync is 0 here, so the clock value is itself the time since the last pull. 2000 ms is
    // too early and gives a toast, while exactly 3000 ms is already allowed.
    const Case cases[] = { { 2000, 0, true }, { 3000, 1, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nowMs);
        ScopedManualClock clock(c.nowMs);
        starts = 0;
        toasts.clear();
        SyncEntryWidget w(false, nullptr, source());
        w.resize(300, 48);
        w.show();
        QTest::mouseClick(&w, Qt::LeftButton);
        EXPECT_EQ(starts, 0) << "not within the event";
        pumpEvents(20);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(toasts, c.tooQuick ? QStringList { "Do not operate frequently" } : QStringList {});
    }
    starts = 0;
    SyncEntryWidget w(false, nullptr, source());
    w.resize(300, 48);
    w.show();
    QTest::mouseDClick(&w, Qt::LeftButton);
    // No events are pumped, so the start must happen within the double click itself. The bound is
    // a minimum because a simulated double click also delivers ordinary presses and releases.
    EXPECT_GE(starts, 1);
}

TEST_F(SyncWidgetsTest, ActionTakesNoSpaceUntilARunAndOnlyToastsWhenPressed)
{
    SyncIngActionButton b;
    EXPECT_TRUE(b.isHidden());
    syncStateProvider().set({ true, 3 });
    EXPECT_FALSE(b.isHidden());
    // The size is set by hand because the button is not in a layout, and the click is aimed at its
    // center.
    b.resize(40, 40);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(toasts, QStringList { "Syncing..." });
    syncStateProvider().set({ false, 0 });
    EXPECT_TRUE(b.isHidden());
}

} // namespace
