/*
 * Checks that hiding and showing an account keeps the stored row, the server and the local refresh
 * event in step. Each case picks whether the server accepts the call, runs the presenter's toggle,
 * then compares the row, and where it matters the form sent and the number of events. The row is
 * changed before the server answers and put back if the call fails. Cases in a table share one
 * row, so each starts from what the one before left behind.
 */
#include "asset/asset_list_presenter.h"

#include "asset_fixture.h"
#include "core/eventbus/event_bus.h"
#include "database/asset_dao.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

class AssetListPresenterTest : public PresenterFixture { };

TEST_F(AssetListPresenterTest, HidingSendsTheWantedStateAndAFailedCallPutsTheRowBack)
{
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(asset_fixture::listed(uid, 7))));

    int localRefreshes = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.refresh_local"), [&](const QVariant &) { ++localRefreshes; });

    // The order matters: the failed hide leaves the row shown, so the second case can hide it and
    // the third can show it again.
    struct Case {
        const char *what;
        bool serverFails;
        // The form carries the wanted state, not the current one: "2" to hide, "0" to show.
        const char *sentStatus;
        int statusAfter;
        int refreshes; // the local change, and its undoing after a failure
    } cases[] = {
        { "a failed hide leaves the account shown on both sides", true, "2", Asset::statusNormal, 2 },
        { "hidden with a working server", false, "2", Asset::statusHidden, 1 },
        { "shown again", false, "0", Asset::statusNormal, 1 },
    };
    for (const Case &c : cases) {
        // Counter and request log start afresh, so the checks below see this case alone.
        localRefreshes = 0;
        server.clearLog();
        if (c.serverFails)
            peer->failNext("/asset/visible", ApiFault::EmptyMessage);
        // Read again each time, because the direction of the toggle comes from the status of the
        // account passed in.
        const auto stored = awaitTask(AssetDao().findById(QVariant(qint64(7))));
        ASSERT_TRUE(stored) << c.what;
        AssetListPresenter presenter;
        const Done done = awaitTask(presenter.toggleVisible(*stored));
        EXPECT_EQ(bool(done), !c.serverFails) << c.what;
        const auto after = awaitTask(AssetDao().findById(QVariant(qint64(7))));
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->status, c.statusAfter) << c.what;
        EXPECT_EQ(localRefreshes, c.refreshes) << c.what;
        const auto sent = server.requestsTo("/asset/visible");
        ASSERT_EQ(sent.size(), 1) << c.what;
        EXPECT_EQ(sent[0].formField(QStringLiteral("status")), QString::fromLatin1(c.sentStatus)) << c.what;
        EXPECT_EQ(sent[0].formField(QStringLiteral("did")), QStringLiteral("7")) << c.what;
    }
    // The listener refers to a local counter, so it must go before the test returns.
    eventBus().removeListener(QStringLiteral("asset.refresh_local"), listener);
}

// The list's copy of the account is old by the time the user hides it: the
// hide, its undoing and the list closing on the way change only the status.
TEST_F(AssetListPresenterTest, HidingTouchesOnlyTheStatusOfTheRowAsStoredAndOutlivesTheList)
{
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(asset_fixture::listed(uid, 7))));
    // This copy keeps a balance of 70 (10 × 7) while the row moves to 250 below. Writing the whole
    // copy back would bring the 70 back.
    const Asset held = *awaitTask(AssetDao().findById(QVariant(qint64(7))));
    // A bill saved elsewhere moves the balance after the list read the row.
    ASSERT_TRUE(awaitTask(AssetDao().updateFields(QVariant(qint64(7)), Json { { "money", 250.0 } })));

    struct Case {
        const char *what;
        bool serverFails;
        int statusAfter;
    } cases[] = {
        { "refused: the status goes back, the balance stays", true, Asset::statusNormal },
        { "accepted after the list closed", false, Asset::statusHidden },
    };
    for (const Case &c : cases) {
        if (c.serverFails)
            peer->failNext("/asset/visible", ApiFault::EmptyMessage);
        server.clearLog();
        // The delayed answer leaves time to look at the row and to delete the presenter.
        server.setFault("/asset/visible", PeerFault::Delay, 1, 300);
        auto *list = new AssetListPresenter;
        auto hide = list->toggleVisible(held);
        // Once the request is at the server, the deletion falls between sending and answer.
        ASSERT_TRUE(pumpUntil([this] { return !server.requestsTo("/asset/visible").isEmpty(); }, 3000))
            << c.what;
        // The row is hidden before any answer has come.
        EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(7))))->status, Asset::statusHidden) << c.what;
        delete list;
        // The task runs on after its presenter is gone, and must still undo or keep the change.
        awaitTask(std::move(hide));
        const auto after = awaitTask(AssetDao().findById(QVariant(qint64(7))));
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->status, c.statusAfter) << c.what;
        EXPECT_DOUBLE_EQ(after->money, 250) << c.what;
    }
}

} // namespace
