/*
 * Drives the currency management page with keys, clicks and pulls, and checks the rows it shows
 * against the stored table and the number of server calls. A toggle changes the page's model at
 * once and the table a little later, so the tests read the model directly but wait for the table.
 * Tests that want no fetch store rows and record the refresh before opening the page; those that
 * want one leave the table empty.
 */
#include "core/routes/route_names.h"
#include "currency_ui_fixture.h"
#include "ui/currency/currency_icon_button.h"
#include "ui/currency/currency_list_view.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

namespace {

class CurrencyManagePageTest : public CurrencyUiFixture {
protected:
    CurrencyManagePage *open()
    {
        CurrencyManagePage::show(home);
        auto *page = find<CurrencyManagePage>(QStringLiteral("currency_manage_page"));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only
        // in void functions. The caller may therefore get null.
        EXPECT_NE(page, nullptr);
        return page;
    }
    static void clearField(QLineEdit *field)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    static QStringList shownSymbols(CurrencyManagePage *page)
    {
        QStringList out;
        for (const Currency &c : page->model()->rows())
            out << c.symbol;
        return out;
    }
    // Reads the mark from the table, not from the page's model. 99 stands for a missing row and
    // differs from the marks 1, 0 and -1 used here.
    int storedMark(const char *symbol)
    {
        for (const Currency &c : stored())
            if (c.symbol == QLatin1String(symbol))
                return c.iscommon;
        return 99;
    }
};

TEST_F(CurrencyManagePageTest, SearchThenSelectWithTheKeyboard)
{
    store({ row("CNY", 1, 1), row("USD", 7, 0), row("EUR", 8, -1), row("AUD", 5, 0) });
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    CurrencyManagePage *page = open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 4; }));
    // The selected CNY leads and the others follow by symbol; the marks 0 and -1 make no
    // difference to the order.
    EXPECT_EQ(shownSymbols(page), (QStringList { "CNY", "AUD", "EUR", "USD" }));
    EXPECT_EQ(currencies->listCalls(), 0); // fresh and not empty: no server

    QLineEdit *search = page->findChild<QLineEdit *>(QStringLiteral("currency_search_field"));
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("usd"));
    // The result does not come at once, so the test waits for it; lower-case usd finds USD.
    ASSERT_TRUE(waitFor([&] { return shownSymbols(page) == QStringList { "USD" }; }));

    // Tab into the list, Space flips the switch of the current row.
    page->listView()->setFocus();
    QTest::keyClick(page->listView(), Qt::Key_Space);
    // The model changes within the key press, the table only later, hence the wait on storedMark.
    EXPECT_EQ(page->model()->at(0).iscommon, 1);
    EXPECT_EQ(selectChangeCount, 1);
    ASSERT_TRUE(waitFor([&] { return storedMark("USD") == 1; }));

    // Clearing the search shows the whole list with the new state.
    clearField(search);
    EXPECT_EQ(shownSymbols(page).size(), 4);
    const int usd = page->model()->indexOfSymbol(QStringLiteral("USD"));
    EXPECT_EQ(page->model()->at(usd).iscommon, 1);

    // The same text typed again searches again.
    QTest::keyClicks(search, QStringLiteral("usd"));
    ASSERT_TRUE(waitFor([&] { return shownSymbols(page) == QStringList { "USD" }; }));

    // A click on a row toggles it back.
    clearField(search);
    const int cny = page->model()->indexOfSymbol(QStringLiteral("CNY"));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // widget.
    const QRect rect = page->listView()->visualRect(page->model()->index(cny));
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, rect.center());
    // Switching off a selected row gives -1, not 0.
    EXPECT_EQ(page->model()->at(cny).iscommon, -1);
    EXPECT_EQ(selectChangeCount, 2);
    ASSERT_TRUE(waitFor([&] { return storedMark("CNY") == -1; }));
}

TEST_F(CurrencyManagePageTest, TheAppOpensThePageByNameAsADialogOrAPage)
{
    store({ row("CNY", 1, 1) });
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    for (const bool mobile : { false, true }) {
        QVariantMap args;
        args.insert(QStringLiteral("mobile"), mobile);
        Route *route = NamedRoutes::push(Routes::kCurrencyManage, args, home);
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->name(), Routes::kCurrencyManage);
        EXPECT_EQ(route->isOverlay(), !mobile) << mobile;
        EXPECT_NE(dynamic_cast<CurrencyManagePage *>(route->content()), nullptr) << mobile;
        nav->pop();
        pumpEvents(5);
    }
    // The page's own opener takes the dialog in a desktop-wide window.
    host->resize(1200, 700);
    nav->setGeometry(QRect(0, 0, 1200, 700));
    CurrencyManagePage::show(home);
    ASSERT_NE(nav->top(), nullptr);
    EXPECT_TRUE(nav->top()->isOverlay());
    EXPECT_EQ(nav->top()->name(), Routes::kCurrencyManage);
}

TEST_F(CurrencyManagePageTest, EmptyTableFetchesTheServerListAtOnce)
{
    currencies->setList(Json::array({ CurrencyPeer::item("USD", 7), CurrencyPeer::item("CNY", 1, 1) }));
    CurrencyManagePage *page = open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 2; }));
    EXPECT_EQ(shownSymbols(page), (QStringList { "CNY", "USD" }));
    // Rows can show before the refresh has ended, so the spinner is awaited before the calls are
    // counted.
    ASSERT_TRUE(waitFor([&] { return !page->refreshButton()->spinning(); }));
    EXPECT_EQ(currencies->listCalls(), 1);
    // CNY took row 0 as the selected one, so USD is row 1; its price is 7 / 1 in CNY.
    const CurrencyRowData usd = page->model()->rowData(1);
    ASSERT_TRUE(usd.price);
    EXPECT_DOUBLE_EQ(*usd.price, 7);
    EXPECT_EQ(usd.baseCode, QStringLiteral("CNY"));

    // A failed forced refresh stops the spinner and leaves the list.
    peer->failNext("/currency/listv2", ApiFault::EmptyMessage);
    page->refresh();
    EXPECT_TRUE(page->refreshButton()->spinning());
    ASSERT_TRUE(waitFor([&] { return !page->refreshButton()->spinning(); }));
    EXPECT_EQ(shownSymbols(page), (QStringList { "CNY", "USD" }));

    // Prices follow a new base currency.
    SessionContext::instance().setBaseCurrency(QStringLiteral("USD"));
    // No wait is needed after the change of base. The price of CNY is now its rate over that of
    // USD, 1 / 7 or about 0.142857.
    const CurrencyRowData cny = page->model()->rowData(0);
    EXPECT_EQ(cny.baseCode, QStringLiteral("USD"));
    EXPECT_NEAR(*cny.price, 1.0 / 7, 1e-12);
}

TEST_F(CurrencyManagePageTest, TheFirstRefreshRunsThroughThePullIndicatorAndAPullForcesAnother)
{
    currencies->setList(Json::array({ CurrencyPeer::item("USD", 7), CurrencyPeer::item("CNY", 1, 1) }));
    CurrencyManagePage *page = open();
    ASSERT_NE(page->refreshIndicator(), nullptr);
    ASSERT_TRUE(waitFor([&] { return page->refreshIndicator()->isRefreshing(); })) << "shown at the start";
    ASSERT_TRUE(
        waitFor([&] { return !page->refreshIndicator()->isRefreshing() && page->model()->rowCount() == 2; }));
    EXPECT_EQ(currencies->listCalls(), 1);
    // The list was fetched a moment ago, and still the pull makes a second call: it does not wait
    // for the stored rows to grow old.
    awaitTask(page->refreshIndicator()->startRefresh());
    EXPECT_EQ(currencies->listCalls(), 2) << "a pull goes to the server";
    EXPECT_FALSE(page->refreshButton()->spinning());
    // The app bar draws the one divider under itself.
    EXPECT_TRUE(page->appBar()->drawsDivider());
}

} // namespace
