// Multiple currencies on the settings page against dovane-server: switched
// on, the list shows the server's rates; a new base currency is the
// server's once it accepts it.
#include "core/routes/route_names.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "real_server_app_fixture.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/currency/currency_item_delegate.h"
#include "ui/currency/currency_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/v2/setting_pages_v2.h"
#include "ui/widget/sheet/listsheet/list_sheet_view.h"

namespace {

// Switches multiple currencies on, reads the rates and changes the base currency by clicks and
// keys on the settings page. Each change is checked on two sides: in the app's own state, and in
// the settings the server hands to a second session of the same user. The steps build on each
// other, since the rate list appears only after the switch is on, and the last prices depend on
// the base currency chosen before.
class CurrencyServerFlowTest : public RealServerAppFixture {
protected:
    static QWidget *part(MultiCurrencySettingPageV2 *page, const char *name)
    {
        // Rebuilds first, so the lookup sees the widgets for the current settings. The result is
        // null when the part is not on the page, as with the list card before the switch is on.
        page->rebuildNow();
        return page->column()->findChild<QWidget *>(QString::fromLatin1(name));
    }
    static QString price(MultiCurrencySettingPageV2 *page, const char *symbol)
    {
        const int row = page->model()->indexOfSymbol(QString::fromLatin1(symbol));
        // A currency without a row, or a row without a price, gives an empty string, so a polled
        // comparison just tries again.
        if (row < 0)
            return QString();
        const CurrencyRowData data = page->model()->rowData(row);
        return data.price ? currencyPriceText(*data.price) : QString();
    }
    // The user's settings as the server gives them to her other device.
    Json serverConfigs()
    {
        Json data;
        // The status is checked on each call, so when this runs inside a wait, one bad answer
        // fails the test even if a later poll succeeds.
        EXPECT_EQ(real.ask(elsewhere, QStringLiteral("client/init"), {}, &data), 200);
        return data.value("userconfigs", Json());
    }
};

TEST_F(CurrencyServerFlowTest, TheSwitchShowsTheServersRatesAndANewBaseCurrencyIsStoredThere)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    NamedRoutes::push(Routes::kMultiCurrencySettingV2);
    ASSERT_TRUE(onTopRoute(QStringLiteral("MultiCurrencySettingPageV2")));
    QPointer<MultiCurrencySettingPageV2> page
        = qobject_cast<MultiCurrencySettingPageV2 *>(nav()->top()->content());
    ASSERT_TRUE(page);
    EXPECT_FALSE(part(page, "multi_currency_list_card"));

    QWidget *toggle = part(page, "multi_currency_switch");
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(30, toggle->height() / 2));
    EXPECT_TRUE(UserSwitches::value(UserSwitch::MultiCurrency));
    // A key that is not stored yet reads as null, which differs from 1, so the wait goes on until
    // the server has the setting.
    ASSERT_TRUE(waitFor([&] { return serverConfigs().value("mcurrency", Json()) == Json(1); }))
        << serverConfigs().dump();
    // The server's table: one unit in the reference currency, so CNY is 1 and USD its price.
    ASSERT_TRUE(waitFor([&] { return page->model()->indexOfSymbol(QStringLiteral("USD")) >= 0; }, 15000));
    EXPECT_EQ(price(page, "CNY"), QStringLiteral("≈1.000000"));
    EXPECT_EQ(price(page, "USD"), QStringLiteral("≈7.200000"));

    // The base currency picker lists the server's currencies; USD chosen from it.
    QWidget *baseRow = part(page, "multi_currency_base");
    ASSERT_TRUE(baseRow);
    QTest::mouseClick(baseRow, Qt::LeftButton, {}, QPoint(30, baseRow->height() / 2));
    ChooseCurrencyListSheet *picker = nullptr;
    int usd = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            picker = window->findChild<ChooseCurrencyListSheet *>();
            // Stays -1 while the sheet is absent or its list lacks USD, so the wait covers both
            // the opening and the loading.
            usd = picker ? picker->model()->indexOfSymbol(QStringLiteral("USD")) : -1;
            return usd >= 0;
        },
        15000))
        << (picker ? picker->model()->rowCount() : -1);
    EXPECT_FALSE(picker->emptyHintShown());
    picker->listView()->setFocus();
    // The row found in the picker's model is used in the view's model, so both must keep the same
    // row order.
    picker->listView()->setCurrentIndex(picker->listView()->model()->index(usd, 0));
    QTest::keyClick(picker->listView(), Qt::Key_Return);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = find(QStringLiteral("base_currency_change_dialog"))); }));
    // This dialog confirms a change of base, but its button carries the same object name as the
    // one in the delete dialogs.
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("confirm_delete_button")), Qt::LeftButton);
    ASSERT_TRUE(
        waitFor([] { return SessionContext::instance().baseCurrency() == QStringLiteral("USD"); }, 15000))
        << toasts.join('|').toStdString();
    EXPECT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("USD"))
        << toasts.join('|').toStdString();
    // Asked only after the session has taken USD.
    EXPECT_EQ(serverConfigs().value("basecur", Json()), Json("USD"));
    // Rates now read against the new base.
    EXPECT_TRUE(waitFor([&] { return price(page, "USD") == QStringLiteral("≈1.000000"); }))
        << price(page, "USD").toStdString();
}

} // namespace
