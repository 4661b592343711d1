// The accounts list through the app's own start-up: a click on an account
// opens its details, and the window answers as before once they close.
#include "../main/app_flow_fixture.h"
#include "core/asset/asset_fixture.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/left_side_index_provider.h"
#include "database/asset_dao.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/home/mobile/home_asset_sub_page_v2.h"
#include "ui/home/side/left_side_item_widget.h"
#include "ui/navigator/route.h"

#include <QLabel>
#include <QPointer>

namespace {

class AssetOpenFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        // One account, on this device and on the server alike.
        Asset cash = asset_fixture::listed(uid, 41);
        cash.name = QStringLiteral("Wallet");
        awaitTask(AssetDao().saveAll({ cash }, false));
        peer->putItem(uid, "assets", cash.toJson());
    }

    // The list of the open layout with the account's row in it.
    QListView *accountList(bool wide)
    {
        QListView *list = nullptr;
        waitFor([&] {
            list = nullptr;
            if (wide) {
                if (auto *page = window->findChild<AssetListPage *>(); page && page->isVisible())
                    list = page->listView();
            } else if (auto *page = window->findChild<HomeAssetSubPageV2 *>(); page && page->isVisible()) {
                list = page->listView();
            }
            return list && accountRow(list) >= 0;
        });
        return list;
    }
    static int accountRow(QListView *list)
    {
        auto *model = qobject_cast<AssetListModel *>(list->model());
        return model ? model->rowOf(QStringLiteral("asset_item_41")) : -1;
    }
    void tapShown(const QString &name)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitFor([&] {
            w = nullptr;
            for (QWidget *c : window->findChildren<QWidget *>(name))
                if (c->isVisible())
                    w = c;
            return w != nullptr;
        })) << name.toStdString();
        tap(w);
    }
    void startOnWideAccounts()
    {
        startApp(QSize(1400, 800), heldAccount());
        HomeSwitchProviders::instance().assetSwitchProvider.set(true);
        LeftSideItemWidget *item = nullptr;
        ASSERT_TRUE(waitFor([&] {
            item = nullptr;
            for (auto *w : window->findChildren<LeftSideItemWidget *>())
                if (w->key() == HomeNavKey::assets && w->isVisible())
                    item = w;
            return item != nullptr;
        }));
        tap(item);
    }
    void startOnNarrowAccounts()
    {
        startApp(QSize(500, 900), heldAccount());
        chooseFullNavigationWithAccounts();
        ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("home_tab_asset")));
    }
    // The accounts by keys, in the wide page or the narrow tab: Tab goes
    // through the bar and then to the account rows, the focus row shows its
    // ring, Up and Down move it, Enter opens the account; a click on a row
    // shows no ring.
    void tabsAndEnterOnAccounts(bool wide)
    {
        // A second account, so the arrows have somewhere to go.
        Asset card = asset_fixture::listed(uid, 42);
        card.name = QStringLiteral("Card");
        awaitTask(AssetDao().saveAll({ card }, false));
        peer->putItem(uid, "assets", card.toJson());
        if (wide)
            ASSERT_NO_FATAL_FAILURE(startOnWideAccounts());
        else
            ASSERT_NO_FATAL_FAILURE(startOnNarrowAccounts());
        // Held weakly: a rebuilt home would take the list with it.
        QPointer<QListView> list = accountList(wide);
        ASSERT_TRUE(list);
        // Keys reach only an active window; without a window manager the
        // window can lose activation while the tab loads, so ask for it once
        // the list is there.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto *model = qobject_cast<AssetListModel *>(list->model());
        ASSERT_TRUE(waitFor([&] { return model->rowOf(QStringLiteral("asset_item_42")) >= 0; }));
        auto *rows = qobject_cast<AssetListDelegate *>(list->itemDelegate());
        ASSERT_TRUE(rows);
        const auto press = [&](Qt::Key key) {
            QWidget *f = QApplication::focusWidget();
            QTest::keyClick(f ? f : static_cast<QWidget *>(window.get()), key);
        };

        // From the bar's first control, Tab reaches the list after the bar's
        // other controls, and starts on an account.
        QWidget *page = wide ? static_cast<QWidget *>(window->findChild<AssetListPage *>())
                             : window->findChild<HomeAssetSubPageV2 *>();
        ASSERT_TRUE(page);
        QWidget *first = page->findChild<QWidget *>(
            wide ? QStringLiteral("asset_title_eye") : QStringLiteral("asset_add_button"));
        ASSERT_TRUE(first);
        const QStringList before = wide ? QStringList { QStringLiteral("asset_refresh"),
            QStringLiteral("asset_add"), QStringLiteral("asset_more") }
                                        : QStringList { QStringLiteral("asset_more_button") };
        first->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int i = 0; i < 20 && list && QApplication::focusWidget() != list.data(); ++i) {
            press(Qt::Key_Tab);
            ASSERT_TRUE(QApplication::focusWidget());
            visited << QApplication::focusWidget()->objectName();
        }
        ASSERT_TRUE(list);
        ASSERT_EQ(QApplication::focusWidget(), list.data()) << visited.join(' ').toStdString();
        for (const QString &name : before)
            EXPECT_TRUE(
                visited.indexOf(name) >= 0 && visited.indexOf(name) < visited.indexOf(list->objectName()))
                << name.toStdString() << ": " << visited.join(' ').toStdString();
        EXPECT_TRUE(rows->focusMarked());
        const auto current = [&] { return model->rowAt(list->currentIndex().row()); };
        ASSERT_TRUE(list->currentIndex().isValid());
        EXPECT_EQ(current().kind, AssetListRow::Account);
        const int top = list->currentIndex().row();
        shot(wide ? QStringLiteral("asset_list_focus_row.png") : QStringLiteral("asset_tab_focus_row.png"));

        // Down moves to the next account, past any header; at the last it stays.
        press(Qt::Key_Down);
        const int second = list->currentIndex().row();
        EXPECT_GT(second, top);
        EXPECT_EQ(current().kind, AssetListRow::Account);
        press(Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), second);
        press(Qt::Key_Up);
        EXPECT_EQ(list->currentIndex().row(), top);

        // Enter opens the focused account's details.
        const qint64 opened = current().assetId;
        const int depth = nav()->depth();
        press(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return shownDetail() && !anyOverlay(); })) << topName().toStdString();
        EXPECT_EQ(shownDetail()->asset().assetId, opened);
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == depth && !anyOverlay(); }))
            << topName().toStdString();

        // A click's focus shows no ring.
        ASSERT_TRUE(list) << "the accounts list went while its account was open";
        const int row = accountRow(list);
        QTest::mousePress(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        EXPECT_FALSE(rows->focusMarked());
        QTest::mouseRelease(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        ASSERT_TRUE(waitFor([&] { return shownDetail() && !anyOverlay(); })) << topName().toStdString();
    }
    // A refresh no server answers says so above the kept accounts, naming
    // the address; Try again with the server back clears it.
    void refreshOffline(bool wide)
    {
        QPointer<QListView> list = accountList(wide);
        ASSERT_TRUE(list);
        const auto notice = [&]() -> ServerUnreachableNotice * {
            if (wide) {
                auto *page = window->findChild<AssetListPage *>();
                return page && page->isVisible() ? page->loadNotice() : nullptr;
            }
            auto *page = shownOf<HomeAssetSubPageV2>();
            return page ? page->loadNotice() : nullptr;
        };
        ASSERT_TRUE(notice());
        EXPECT_FALSE(notice()->isVisible());
        server.stop();
        if (wide)
            ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("asset_refresh")));
        else
            shownOf<HomeAssetSubPageV2>()->startRefresh(true);
        ASSERT_TRUE(waitFor([&] { return notice() && notice()->isVisible(); }));
        EXPECT_TRUE(notice()->text().contains(QStringLiteral("127.0.0.1"))) << notice()->text().toStdString();
        ASSERT_TRUE(list);
        EXPECT_GE(accountRow(list), 0) << "the accounts shown stay";

        ASSERT_TRUE(server.restart());
        QWidget *retry = notice()->findChild<QWidget *>(QStringLiteral("server_load_retry"));
        ASSERT_TRUE(retry);
        tap(retry);
        EXPECT_TRUE(waitFor([&] { return notice() && !notice()->isVisible(); }));
    }
    bool anyOverlay() const
    {
        for (Route *r : nav()->routes())
            if (r->isOverlay() && !r->isClosed())
                return true;
        return false;
    }
    AbsAssetDetailPage *shownDetail() const
    {
        auto *page = nav()->top() ? dynamic_cast<AbsAssetDetailPage *>(nav()->top()->content()) : nullptr;
        return page && page->isVisible() ? page : nullptr;
    }

    // Opens the account from `list`, checks the details answer, and closes
    // them by Esc or by the back arrow.
    void openAndClose(QListView *shown, bool byEsc)
    {
        QPointer<QListView> list = shown;
        ASSERT_TRUE(list);
        const int row = accountRow(list);
        ASSERT_GE(row, 0);
        const int depth = nav()->depth();
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        ASSERT_TRUE(waitFor([&] { return shownDetail() && !anyOverlay(); }))
            << "on top: " << topName().toStdString() << ", depth " << nav()->depth();
        EXPECT_EQ(shownDetail()->asset().assetId, 41);
        EXPECT_EQ(nav()->depth(), depth + 1);
        shot(QStringLiteral("asset_detail_from_list_%1.png").arg(window->width()));

        // Its settings sheet closes by a click on the scrim.
        ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("asset_detail_setting")));
        ASSERT_TRUE(waitFor([&] { return nav()->top() && nav()->top()->kind() == RouteKind::Sheet; }))
            << topName().toStdString();
        QTest::mouseClick(nav()->top(), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(waitFor([&] { return shownDetail() && !anyOverlay(); })) << topName().toStdString();

        if (byEsc) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : static_cast<QWidget *>(window.get()), Qt::Key_Escape);
        } else {
            QWidget *back = nullptr;
            ASSERT_TRUE(waitFor([&] {
                back = nullptr;
                if (AbsAssetDetailPage *page = shownDetail())
                    for (QWidget *b : page->findChildren<QWidget *>(QStringLiteral("dv_app_bar_back_button")))
                        if (b->isVisible())
                            back = b;
                return back != nullptr;
            })) << "the back arrow of the details";
            tap(back);
        }
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == depth && !anyOverlay(); }))
            << "on top: " << topName().toStdString();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->isVisible());
    }
};

TEST_F(AssetOpenFlowTest, WideAccountsListOpensTheDetailsWithTheServerUpAndDown)
{
    ASSERT_NO_FATAL_FAILURE(startOnWideAccounts());

    ASSERT_NO_FATAL_FAILURE(openAndClose(accountList(true), true));
    server.stop();
    ASSERT_NO_FATAL_FAILURE(openAndClose(accountList(true), false));
}

TEST_F(AssetOpenFlowTest, NarrowAccountsTabOpensTheDetailsWithTheServerUpAndDown)
{
    ASSERT_NO_FATAL_FAILURE(startOnNarrowAccounts());

    ASSERT_NO_FATAL_FAILURE(openAndClose(accountList(false), true));
    server.stop();
    ASSERT_NO_FATAL_FAILURE(openAndClose(accountList(false), false));
}

// Offline, the new account's type sheet says why it has no types and offers
// Refresh, in full view.
TEST_F(AssetOpenFlowTest, TheTypeSheetOfflineShowsWhyAndARefreshInFullView)
{
    ASSERT_NO_FATAL_FAILURE(startOnWideAccounts());
    ASSERT_TRUE(accountList(true));
    server.stop();
    ASSERT_NO_FATAL_FAILURE(tapShown(QStringLiteral("asset_add")));
    ChooseAssetTypeSheetV2 *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = nav()->top() ? dynamic_cast<ChooseAssetTypeSheetV2 *>(nav()->top()->content()) : nullptr;
        return sheet && sheet->errorView() && sheet->errorView()->isVisible();
    })) << topName().toStdString();
    nav()->top()->setProgress(1);
    auto *message = sheet->errorView()->findChild<QLabel *>(QStringLiteral("asset_type_sheet_error_message"));
    auto *refresh = sheet->errorView()->findChild<QWidget *>(QStringLiteral("asset_type_sheet_retry_button"));
    ASSERT_TRUE(message && refresh);
    // Seen, not merely shown: whole inside the sheet and the window.
    ASSERT_TRUE(waitFor([&] { return refresh->isVisible() && !refresh->visibleRegion().isEmpty(); }));
    const QRect refreshInSheet(refresh->mapTo(sheet, QPoint(0, 0)), refresh->size());
    EXPECT_TRUE(sheet->rect().contains(refreshInSheet)) << "sheet " << sheet->height();
    EXPECT_GE(message->visibleRegion().boundingRect().height(), message->fontMetrics().height());
    shot(QStringLiteral("asset_type_sheet_offline.png"));

    // Refresh with the server back: it asks again and the message goes.
    ASSERT_TRUE(server.restart());
    const qsizetype asked = server.requestsTo("/asset/typelist").size();
    tap(refresh);
    ASSERT_TRUE(
        waitFor([&] { return server.requestsTo("/asset/typelist").size() > asked && !sheet->loading(); }));
    EXPECT_TRUE(waitFor([&] { return !sheet->errorView()->isVisible(); }));
}

TEST_F(AssetOpenFlowTest, TheWideAccountsPageSaysWhenARefreshFoundNoServer)
{
    ASSERT_NO_FATAL_FAILURE(startOnWideAccounts());
    ASSERT_NO_FATAL_FAILURE(refreshOffline(true));
}

TEST_F(AssetOpenFlowTest, TheNarrowAccountsTabSaysWhenARefreshFoundNoServer)
{
    ASSERT_NO_FATAL_FAILURE(startOnNarrowAccounts());
    ASSERT_NO_FATAL_FAILURE(refreshOffline(false));
}

TEST_F(AssetOpenFlowTest, TheWideAccountsPageIsTabbedInReadingOrderAndEnterOpensTheAccount)
{
    ASSERT_NO_FATAL_FAILURE(tabsAndEnterOnAccounts(true));
}

TEST_F(AssetOpenFlowTest, TheNarrowAccountsTabIsTabbedInReadingOrderAndEnterOpensTheAccount)
{
    ASSERT_NO_FATAL_FAILURE(tabsAndEnterOnAccounts(false));
}

} // namespace
