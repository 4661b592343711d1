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

    struct Case {
        const char *what;
        bool serverFails;
        const char *sentStatus;
        int statusAfter;
        int refreshes; // the local change, and its undoing after a failure
    } cases[] = {
        { "a failed hide leaves the account shown on both sides", true, "2", Asset::statusNormal, 2 },
        { "hidden with a working server", false, "2", Asset::statusHidden, 1 },
        { "shown again", false, "0", Asset::statusNormal, 1 },
    };
    for (const Case &c : cases) {
        localRefreshes = 0;
        server.clearLog();
        if (c.serverFails)
            peer->failNext("/asset/visible", ApiFault::EmptyMessage);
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
    eventBus().removeListener(QStringLiteral("asset.refresh_local"), listener);
}

} // namespace
