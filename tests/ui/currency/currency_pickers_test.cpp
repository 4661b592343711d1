/*
 * Exercises the sheets that let a user pick a currency, the chip with its tap action and the rows
 * of conversion details. A picking test stores rows, starts the sheet through startPick, waits for
 * its model to fill and then answers with keys, a click or a dismissal. The price in a sheet is a
 * row's rate divided by the rate of the base currency, so it changes with the base as well as with
 * the table. The chip and the detail rows are built directly, without the navigator.
 */
#include "core/async/fire_and_forget.h"
#include "currency_ui_fixture.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/currency_list_view.h"
#include "ui/currency/moneysetsheet/currency_convert_item_delegate.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
#include "ui/currency/selected_currency_list_sheet.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

#include <QListView>

namespace {

class CurrencyPickersTest : public CurrencyUiFixture {
protected:
    // Starts a pick and hands back where its answer lands.
    template<typename Sheet>
    std::shared_ptr<std::optional<std::optional<Currency>>> startPick(const QString &title)
    {
        // The outer optional tells whether the pick has ended, the inner one whether a currency
        // was chosen; a dismissal ends it with an empty inner one. Caller and coroutine share the
        // slot, so it stays valid whichever of them finishes first.
        auto out = std::make_shared<std::optional<std::optional<Currency>>>();
        // The lambda has no captures: context, title and slot are parameters, which the coroutine
        // keeps in its frame, while the lambda itself is a temporary.
        fireAndForget(
            [](QWidget *context, QString t, std::shared_ptr<std::optional<std::optional<Currency>>> o)
                -> QCoro::Task<> { *o = co_await Sheet::pick(context, t); }(home, title, out),
            "test.pick");
        return out;
    }
    static QStringList symbols(const CurrencyListModel *model)
    {
        QStringList out;
        for (const Currency &c : model->rows())
            out << c.symbol;
        return out;
    }
};

TEST_F(CurrencyPickersTest, ChooseSheetPicksWithTheKeysAndShowsTheServerList)
{
    store({ row("USD", 7, 1), row("EUR", 8, 0), row("XAU", 450, 0, 2) });
    currencies->setList(Json::array({ CurrencyPeer::item("USD", 7), CurrencyPeer::item("EUR", 8),
        CurrencyPeer::item("XAU", 450, 0, 2), CurrencyPeer::item("GBP", 9) }));
    auto picked = startPick<ChooseCurrencyListSheet>(QStringLiteral("Pick"));
    auto *sheet = find<ChooseCurrencyListSheet>(QStringLiteral("choose_currency_sheet"));
    ASSERT_NE(sheet, nullptr);
    // The local list holds type 1 only; the server refresh shows everything it lists.
    ASSERT_TRUE(waitFor([&] { return symbols(sheet->model()).size() == 4; }));
    // The server sent XAU before GBP, but the sheet orders its rows itself and puts GBP third.
    EXPECT_EQ(symbols(sheet->model()), (QStringList { "USD", "EUR", "GBP", "XAU" }));

    ListSheetView *list = sheet->listView();
    list->setFocus();
    // From the first row, two steps down reach index 2, GBP.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return picked->has_value(); }));
    ASSERT_TRUE(picked->value());
    EXPECT_EQ(picked->value()->symbol, QStringLiteral("GBP"));
    ASSERT_TRUE(
        waitFor([&] { return !find<ChooseCurrencyListSheet>(QStringLiteral("choose_currency_sheet")); }));
}

// The base-currency sheet across a wide window and a narrow one: inside the
// window, its title inside the sheet, its rows one under the other.
TEST_F(CurrencyPickersTest, ChooseSheetKeepsTitleAndRowsInPlaceWideAndNarrow)
{
    store({ row("USD", 7, 1), row("EUR", 8, 1), row("GBP", 9, 1) });
    currencies->setList(Json::array(
        { CurrencyPeer::item("USD", 7), CurrencyPeer::item("EUR", 8), CurrencyPeer::item("GBP", 9) }));
    for (const QSize size : { QSize(1400, 800), QSize(500, 900) }) {
        SCOPED_TRACE(size.width());
        host->resize(size);
        nav->setGeometry(QRect(QPoint(0, 0), size));
        auto picked = startPick<ChooseCurrencyListSheet>(S::currency_base_choose());
        ChooseCurrencyListSheet *sheet = nullptr;
        // The sheet is looked up again on each try and used after the wait. Rows alone are not
        // enough: measuring starts only once loading has ended too, so a late refresh cannot move
        // them.
        ASSERT_TRUE(waitFor([&] {
            sheet = find<ChooseCurrencyListSheet>(QStringLiteral("choose_currency_sheet"));
            return sheet && sheet->isVisible() && !sheet->loading() && sheet->model()->rows().size() == 3;
        }));
        EXPECT_EQ(sheet->listView()->listModel()->rowCount(), 3);
        pumpEvents(5);
        // Put into the window's coordinates, since a widget's own position is relative to its
        // parent.
        const QRect inHost(sheet->mapTo(host.get(), QPoint()), sheet->size());
        EXPECT_TRUE(QRect(QPoint(), size).contains(inHost));
        QWidget *title = sheet->titleView();
        EXPECT_TRUE(sheet->rect().contains(QRect(title->mapTo(sheet, QPoint()), title->size())));
        ListSheetView *list = sheet->listView();
        const QRect listRect(list->mapTo(sheet, QPoint()), list->size());
        // QRect::bottom() is top + height - 1, so a title of height 50 at 0 ends at 49 and a list
        // starting at 50 passes.
        EXPECT_GE(listRect.top(), QRect(title->mapTo(sheet, QPoint()), title->size()).bottom());
        for (int r = 1; r < 3; ++r) {
            const QRect above = list->visualRect(list->listModel()->index(r - 1));
            // Without this, empty rectangles at one spot would pass the order check below.
            EXPECT_GT(above.height(), 0);
            EXPECT_LE(above.bottom(), list->visualRect(list->listModel()->index(r)).top());
        }
        if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty())
            host->grab().save(QStringLiteral("%1/base_currency_sheet_%2.png").arg(dir).arg(size.width()));
        // Closing the sheet and waiting for its answer ends this pick before the next size opens a
        // sheet with the same name.
        nav->maybePop();
        ASSERT_TRUE(waitFor([&] { return picked->has_value(); }));
    }
}

TEST_F(CurrencyPickersTest, ChooseSheetDismissedGivesNothingAndAFailedRefreshKeepsTheList)
{
    store({ row("USD", 7, 1) });
    // Set before the sheet opens, because the sheet asks the server by itself.
    peer->failNext("/currency/listv2", ApiFault::EmptyMessage);
    auto picked = startPick<ChooseCurrencyListSheet>(QStringLiteral("Pick"));
    auto *sheet = find<ChooseCurrencyListSheet>(QStringLiteral("choose_currency_sheet"));
    ASSERT_NE(sheet, nullptr);
    QSignalSpy loaded(sheet, &CurrencyListSheet::loaded);
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));
    EXPECT_EQ(symbols(sheet->model()), QStringList { "USD" });
    QTest::mouseClick(nav->top(), Qt::LeftButton, {}, QPoint(5, 5)); // the scrim
    ASSERT_TRUE(waitFor([&] { return picked->has_value(); }));
    EXPECT_FALSE(picked->value());
}

TEST_F(CurrencyPickersTest, SelectedSheetFollowsTheSelectionAndTheBaseCurrency)
{
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    // The base currency is not selected: its row still divides the prices.
    store({ row("CNY", 0.5, 0), row("USD", 3.5, 1), row("EUR", 4, 0) });
    auto picked = startPick<SelectedCurrencyListSheet>(QStringLiteral("Pick"));
    auto *sheet = find<SelectedCurrencyListSheet>(QStringLiteral("selected_currency_sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return symbols(sheet->model()) == QStringList { "USD" }; }));
    // USD 3.5 over CNY 0.5 gives 7, although CNY has no row in the sheet.
    EXPECT_DOUBLE_EQ(*sheet->model()->rowData(0).price, 7);
    EXPECT_EQ(currencies->listCalls(), 0);

    Currency eur = row("EUR", 4, 1);
    // The table is written before the event goes out, so a sheet that reloads on the event finds
    // EUR marked 1.
    awaitTask(CurrencyDao().update(eur));
    eventBus().sendEvent(QStringLiteral("currency.select_change"));
    ASSERT_TRUE(waitFor([&] { return symbols(sheet->model()) == (QStringList { "EUR", "USD" }); }));
    EXPECT_DOUBLE_EQ(*sheet->model()->rowData(0).price, 8);

    // A new base: the rows show prices against it and its code.
    SessionContext::instance().setBaseCurrency(QStringLiteral("USD"));
    // USD is now its own base: 3.5 / 3.5 is exactly 1, so the exact comparison holds. EUR becomes
    // 4 / 3.5, about 1.142857.
    ASSERT_TRUE(waitFor([&] { return sheet->model()->rowData(1).price == 1.0; }));
    EXPECT_EQ(sheet->model()->rowData(0).baseCode, QStringLiteral("USD"));
    EXPECT_NEAR(*sheet->model()->rowData(0).price, 4 / 3.5, 1e-12);

    // Clicking a row picks it.
    const QRect first = sheet->rowRect(0);
    QTest::mouseClick(sheet->listView()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitFor([&] { return picked->has_value(); }));
    EXPECT_EQ(picked->value()->symbol, QStringLiteral("EUR"));
}

TEST_F(CurrencyPickersTest, ChipRunsItsActionOnlyWhenEnabled)
{
    // Both chips add to one counter, so 1 means the disabled one ran nothing.
    int taps = 0;
    CurrencyChooseWidget on(
        QStringLiteral("USD"), [&] { ++taps; }, true);
    CurrencyChooseWidget off(
        QStringLiteral("USD"), [&] { ++taps; }, false);
    QTest::mouseClick(&on, Qt::LeftButton);
    QTest::mouseClick(&off, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(on.accessibleName(), S::a11_switch_currency());
}

TEST_F(CurrencyPickersTest, ConversionDetailsRows)
{
    SessionContext::instance().setMultiCurrency(true);
    CurrencyPriceMap prices;
    prices.put(QStringLiteral("CNY"), row("CNY", 1));
    prices.put(QStringLiteral("USD"), row("USD", 7));
    prices.put(QStringLiteral("XAU"), row("XAU", 450));
    // XAU has a price of 450 and is marked as unlisted on top of it; the row reports this through
    // its own flag.
    prices.markUnlisted(QStringLiteral("XAU"));
    prices.put(QStringLiteral("EUR"), row("EUR", 0));

    const CurrencyConvertRowData usd = currencyConvertRow(QStringLiteral("USD"), 10.5, prices);
    // 10.5 * 7 = 73.50. The amounts have two decimals and the rate is written as 7.0.
    EXPECT_EQ(usd.detail, QStringLiteral("$10.50 * 7.0 ≈ ¥73.50"));
    // No usable rate: a price of 0 and a base amount of 0 with the base sign.
    const CurrencyConvertRowData eur = currencyConvertRow(QStringLiteral("EUR"), 3, prices);
    EXPECT_EQ(eur.detail, QStringLiteral("€3.00 * 0.0 ≈ ¥0.00"));
    EXPECT_TRUE(currencyConvertRow(QStringLiteral("XAU"), 1, prices).unlisted);
    EXPECT_FALSE(usd.unlisted);

    // No money map at all gives the empty hint; a map with two entries gives two rows, the base
    // currency CNY included.
    CurrencySetDetailSheet none(QStringLiteral("t"), QStringLiteral("s"), {}, std::nullopt, prices);
    EXPECT_TRUE(none.emptyHintShown());
    CurrencySetDetailSheet some(QStringLiteral("t"), QStringLiteral("s"), {},
        CurrencyMoneyMap { { "USD", 1 }, { "CNY", 2 } }, prices);
    EXPECT_FALSE(some.emptyHintShown());
    EXPECT_EQ(some.listView()->model()->rowCount(), 2);
}

} // namespace
