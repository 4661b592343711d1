#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/base/animations.h"
#include "ui/home/mobile/home_asset_sub_page_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QListView>
#include <QTest>

namespace {

Asset account(const QString &uid, qint64 id, int status = Asset::statusNormal)
{
    Asset a(uid);
    a.assetId = id;
    a.type = Asset::typeCommon;
    a.name = QStringLiteral("acct%1").arg(id);
    a.icon = QStringLiteral("");
    a.money = 10 * id;
    a.createtime = id;
    a.status = status;
    return a;
}

// The asset tab in a narrow window with a navigator, over a fresh database
// holding accounts 1 and 2, and the API stand-in whose list also has 3.
class HomeAssetSubPageV2Test : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        Animations::setInstant(true);
        AssetAmountVisible::instance().setVisible(true);
        NamedRoutes::resetForTest();
        for (const char *name :
            { "AssetSortPage", "AssetGroupPage", "HideAssetListPage", "ChooseAssetTypeSheetV2" }) {
            const QString n = QString::fromLatin1(name);
            NamedRoutes::define(n, [this, n](const QVariantMap &args) {
                opened << qMakePair(n, args);
                return pageRoute(n, new QLabel(n));
            });
        }
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
        for (qint64 id : { 1, 2 })
            awaitTask(AssetDao().insertOrReplace(account(uid, id)));
        for (qint64 id : { 1, 2, 3 })
            peer->putItem(uid, "assets", account(uid, id).toJson());
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
        setToastSink(nullptr);
        HomeSwitchProviders::resetForTest();
        NamedRoutes::resetForTest();
        Animations::setInstant(false);
        PresenterFixture::TearDown();
    }
    void open(QSize size = { 420, 760 })
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(QPoint(0, 0), size));
        tab = new HomeAssetSubPageV2(false);
        nav->pushPage(tab, QStringLiteral("/"));
        host->show();
        pumpEvents(3);
    }
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (int r = 0; r < tab->model()->rowCount(); ++r)
            if (tab->model()->rowAt(r).kind == AssetListRow::Account)
                ids << tab->model()->rowAt(r).assetId;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int listRequests() const { return int(server.requestsTo("/asset/list").size()); }
    int rowOf(qint64 id) const
    {
        for (int r = 0; r < tab->model()->rowCount(); ++r)
            if (tab->model()->rowAt(r).assetId == id)
                return r;
        return -1;
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    HomeAssetSubPageV2 *tab = nullptr;
    QList<QPair<QString, QVariantMap>> opened;
    QStringList toasts;
};

TEST_F(HomeAssetSubPageV2Test, TheFirstLoadShowsTheTableThenTheServer)
{
    open();
    EXPECT_TRUE(tab->loading());
    awaitTask(tab->doRefresh(true));
    EXPECT_FALSE(tab->loading());
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2, 3 }));
    EXPECT_EQ(listRequests(), 1);
    // A refused list keeps what the tab shows.
    peer->failNext("/asset/list", ApiFault::EmptyMessage);
    awaitTask(tab->doRefresh(true));
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2, 3 }));
}

TEST_F(HomeAssetSubPageV2Test, EventsDecideBetweenTheTableAndTheServer)
{
    open();
    awaitTask(tab->doRefresh(true));
    struct Case {
        const char *event;
        bool server;
    } cases[] = {
        { "asset.submit", false },
        { "asset.refresh_local", false },
        { "install_refresh_loc", false },
        { "asset.group_changed", false },
        { "asset.refresh_force", true },
        { "account.change", true },
    };
    for (const Case &c : cases) {
        const int before = listRequests();
        const int loads = tab->shownLoad();
        eventBus().sendEvent(QString::fromLatin1(c.event));
        pumpUntil([&] { return tab->shownLoad() > loads; }, 5000);
        EXPECT_GT(tab->shownLoad(), loads) << c.event;
        EXPECT_EQ(listRequests() - before, c.server ? 1 : 0) << c.event;
    }
}

TEST_F(HomeAssetSubPageV2Test, TheLatestLoadStartedIsTheOneShown)
{
    open();
    awaitTask(tab->doRefresh(false));
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2 }));
    // A server reload, then a table reload that finishes first: the older
    // answer is not shown as it is, the table is read again after it saved.
    const int first = tab->shownLoad();
    // The server answers late (within the shortened time-out), so the table
    // reload is shown before it.
    server.setFault("/asset/list", PeerFault::Delay, 1, 500);
    tab->startRefresh(true); // first + 1, waits for the server
    tab->startRefresh(false); // first + 2, shown at once
    pumpUntil([&] { return tab->shownLoad() == first + 2; }, 5000);
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2 }));
    // The server's answer was saved but is older than the shown list: the
    // table is read again (first + 3) rather than the answer being dropped.
    pumpUntil([&] { return tab->shownLoad() == first + 3; }, 10000);
    EXPECT_EQ(tab->shownLoad(), first + 3);
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(shownIds(), QList<qint64>({ 1, 2, 3 }));
}

TEST_F(HomeAssetSubPageV2Test, AHideTheServerRefusesComesBackWithAMessage)
{
    open();
    awaitTask(tab->doRefresh(false));
    peer->failNext("/asset/visible", ApiFault::EmptyMessage);
    const auto stored = awaitTask(AssetDao().findById(QVariant(qint64(2))));
    ASSERT_TRUE(stored);
    awaitTask(tab->doHideAsset(*stored));
    pumpUntil([&] { return shownIds().contains(2); }, 3000);
    const auto after = awaitTask(AssetDao().findById(QVariant(qint64(2))));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, Asset::statusNormal);
    EXPECT_TRUE(shownIds().contains(2));
    EXPECT_TRUE(toasts.contains(S::common_error_failed()));

    // Accepted: hidden, no message.
    toasts.clear();
    awaitTask(tab->doHideAsset(*after));
    pumpUntil([&] { return !shownIds().contains(2); }, 3000);
    EXPECT_EQ(awaitTask(AssetDao().findById(QVariant(qint64(2))))->status, Asset::statusHidden);
    EXPECT_FALSE(toasts.contains(S::common_error_failed()));
}

TEST_F(HomeAssetSubPageV2Test, BarControlsAndRowActions)
{
    open();
    awaitTask(tab->doRefresh(false));
    // The glass bar's add and more buttons.
    auto *add = tab->findChild<QAbstractButton *>(QStringLiteral("asset_add_button"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    pumpEvents(5);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().first, QStringLiteral("ChooseAssetTypeSheetV2"));
    nav->pop();
    pumpEvents(5);
    auto *more = tab->findChild<QAbstractButton *>(QStringLiteral("asset_more_button"));
    ASSERT_NE(more, nullptr);
    QTest::keyClick(more, Qt::Key_Space);
    pumpUntil(
        [&] { return host->findChild<QWidget *>(QStringLiteral("asset_more_sheet")) != nullptr; }, 3000);
    auto *hidden = host->findChild<QAbstractButton *>(QStringLiteral("asset_hidden_list_entry"));
    ASSERT_NE(hidden, nullptr);
    QTest::mouseClick(hidden, Qt::LeftButton);
    pumpUntil([&] { return nav->top() && nav->top()->name() == QStringLiteral("HideAssetListPage"); }, 3000);
    EXPECT_EQ(nav->top()->name(), QStringLiteral("HideAssetListPage"));
    nav->pop();
    pumpEvents(5);

    // Sort of an account whose group is gone: no group name.
    Asset lost = account(uid, 1);
    lost.groupId = QStringLiteral("gone");
    awaitTask(AssetDao().insertOrReplace(lost));
    awaitTask(tab->doRefresh(false));
    const int row = rowOf(1);
    ASSERT_GE(row, 0);
    tab->runSlideAction(row, AssetSlideAction::Sort);
    pumpEvents(5);
    EXPECT_EQ(opened.last().first, QStringLiteral("AssetSortPage"));
    EXPECT_EQ(opened.last().second.value(QStringLiteral("groupId")).toString(), QStringLiteral("gone"));
    EXPECT_FALSE(opened.last().second.contains(QStringLiteral("groupName")));
    EXPECT_EQ(opened.last().second.value(QStringLiteral("stype")).toInt(), -1);
}

TEST_F(HomeAssetSubPageV2Test, SignedOutTheListEmptiesAndAddAsksToSignIn)
{
    open();
    SessionContext::instance().setAccount(QString(), std::nullopt);
    awaitTask(tab->doRefresh(true));
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(listRequests(), 0);
    EXPECT_EQ(tab->findChild<QAbstractButton *>(QStringLiteral("asset_more_button")), nullptr);
    tab->_chooseAssetAddType();
    EXPECT_TRUE(toasts.contains(S::login_check_not()));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
