#include "asset/asset_list_presenter.h"

#include "core/eventbus/event_bus.h"
#include "database/asset_dao.h"
#include "support/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

class AssetListPresenterTest : public PresenterFixture { };

TEST_F(AssetListPresenterTest, HidingIsWrittenLocallyFirstAndKeptWhenTheServerFails)
{
    Asset a(uid);
    a.assetId = 7;
    a.type = Asset::typeCommon;
    a.name = QStringLiteral("cash");
    a.icon = QStringLiteral("");
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));

    int localRefreshes = 0;
    auto listener = eventBus().addListener(
        QStringLiteral("asset.refresh_local"), [&](const QVariant &) { ++localRefreshes; });

    struct Case {
        const char *what;
        bool serverFails;
        int statusAfter;
    } cases[] = {
        { "hidden although the server is unreachable", true, Asset::statusHidden },
        { "shown again with a working server", false, Asset::statusNormal },
    };
    for (const Case &c : cases) {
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
    }
    EXPECT_EQ(localRefreshes, 2);
    eventBus().removeListener(QStringLiteral("asset.refresh_local"), listener);
}

} // namespace
