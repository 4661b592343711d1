/*
 * Checks that hiding an asset writes and announces the local status first, then asks the server,
 * and takes the hide back if the request fails. Each test stores rows, arms a fault on
 * "/asset/visible", runs hideAccount to its end and reads the row again. The fault has to be armed
 * before hideAccount starts.
 */
#include "core/asset/asset_fixture.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_asset_sub_page_presenter.h"
#include "database/asset_dao.h"
#include "support/presenter_fixture.h"

namespace {

class HomeAssetSubPagePresenterTest : public PresenterFixture { };

TEST_F(HomeAssetSubPagePresenterTest, AHideTheServerRefusesIsUndone)
{
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(asset_fixture::listed(uid, 7))));
    QList<int> statusAtRefresh;
    auto listener = eventBus().addListener(QStringLiteral("asset.refresh_local"), [&](const QVariant &) {
        // Reading the row inside the listener ties each announcement to what is stored at that
        // moment, so the list proves the write comes before the event. A missing row gives -1.
        const auto now = awaitTask(AssetDao().findById(QVariant(qint64(7))));
        statusAtRefresh << (now ? now->status : -1);
    });

    struct Case {
        const char *what;
        std::optional<ApiFault> fault;
        int statusAfter;
        QList<int> refreshes; // the stored status each announcement finds
    } cases[] = {
        { "refused: hidden, then shown again", ApiFault::EmptyMessage, Asset::statusNormal,
            { Asset::statusHidden, Asset::statusNormal } },
        { "no reply: undone too", ApiFault::Http404, Asset::statusNormal,
            { Asset::statusHidden, Asset::statusNormal } },
        { "accepted: stays hidden", std::nullopt, Asset::statusHidden, { Asset::statusHidden } },
    };
    // The cases share row 7 and each needs it normal at the start. The two failing ones restore
    // it, so the accepted one has to come last.
    for (const Case &c : cases) {
        statusAtRefresh.clear();
        if (c.fault)
            peer->failNext("/asset/visible", *c.fault);
        const auto stored = awaitTask(AssetDao().findById(QVariant(qint64(7))));
        ASSERT_TRUE(stored) << c.what;
        ASSERT_EQ(stored->status, Asset::statusNormal) << c.what;
        HomeAssetSubPagePresenter presenter;
        const Done done = awaitTask(presenter.hideAccount(*stored));
        EXPECT_EQ(bool(done), !c.fault) << c.what;
        const auto after = awaitTask(AssetDao().findById(QVariant(qint64(7))));
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->status, c.statusAfter) << c.what;
        EXPECT_EQ(statusAtRefresh, c.refreshes) << c.what;
    }
    eventBus().removeListener(QStringLiteral("asset.refresh_local"), listener);
}

TEST_F(HomeAssetSubPagePresenterTest, AHideOutlivesTheTabAndWritesOnlyTheStatus)
{
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(asset_fixture::listed(uid, 7))));
    ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(asset_fixture::listed(uid, 8))));
    struct Case {
        qint64 id;
        bool refused;
        int statusAfter;
    } cases[] = { { 7, false, Asset::statusHidden }, { 8, true, Asset::statusNormal } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // This copy keeps the old balance, so writing it back whole would replace the 999 set
        // below.
        const Asset held = awaitTask(AssetDao().findById(QVariant(c.id))).value();
        // A bill saved elsewhere moves the balance after the tab read the account.
        awaitTask(AssetDao().change(c.id, [](Asset &a) {
            a.money = 999;
            return true;
        }));
        if (c.refused)
            peer->failNext("/asset/visible", ApiFault::EmptyMessage);
        // The delay keeps the reply outstanding until the presenter is gone.
        server.setFault("/asset/visible", PeerFault::Delay, 1, 300);
        auto tab = std::make_unique<HomeAssetSubPagePresenter>();
        auto hiding = tab->hideAccount(held);
        tab.reset(); // the tab closes before the reply
        // The task is owned here, not by the presenter, so it can still be awaited.
        awaitTask(std::move(hiding));
        const Asset after = awaitTask(AssetDao().findById(QVariant(c.id))).value();
        EXPECT_EQ(after.status, c.statusAfter);
        EXPECT_DOUBLE_EQ(after.money, 999) << "only the status is written";
        server.clearFaults();
    }
}

} // namespace
