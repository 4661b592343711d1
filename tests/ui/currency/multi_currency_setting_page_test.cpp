/*
 * Checks the multi-currency settings page from its switch to the server: the list appears only
 * while the switch is on, and the base currency changes only after the server has taken it. The
 * page is opened by route name over a signed-in account, and its parts are looked up by object
 * name after a forced rebuild. A tap on the switch changes the stored setting and sends a config
 * request; a change of base goes through a dialog and a request before the session shows it.
 */
#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/routes/route_names.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "currency_ui_fixture.h"
#include "ui/currency/currency_item_delegate.h"
#include "ui/currency/currency_list_model.h"
#include "ui/currency/currency_list_view.h"
#include "ui/navigator/route.h"
#include "ui/settings/v2/setting_pages_v2.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The multi-currency settings page as the mine page opens it, over the
// currency table and the API stand-in.
class MultiCurrencySettingPageTest : public CurrencyUiFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the sign-in below uses its uid and the session's token.
        CurrencyUiFixture::SetUp();
        // Signed in as the app signs in: the switch asks the account.
        Json record = Json::object();
        record["id"] = uid.toStdString();
        AccountManager::instance().onPreLogin(record, SessionContext::instance().token());
    }
    void TearDown() override
    {
        // The account is dropped before the base fixture takes down what it was signed in over.
        AccountManager::resetForTest();
        CurrencyUiFixture::TearDown();
    }
    MultiCurrencySettingPageV2 *open()
    {
        Route *route = NamedRoutes::push(Routes::kMultiCurrencySettingV2, {}, home);
        auto *page = route ? qobject_cast<MultiCurrencySettingPageV2 *>(route->content()) : nullptr;
        EXPECT_NE(page, nullptr);
        return page;
    }
    static QWidget *part(MultiCurrencySettingPageV2 *page, const char *name)
    {
        // Rebuilt first, so that the lookup sees the latest state and not widgets from before a
        // change. Look a part up again after a change instead of keeping its pointer.
        page->rebuildNow();
        return page->column()->findChild<QWidget *>(QString::fromLatin1(name));
    }
    static QStringList symbols(MultiCurrencySettingPageV2 *page)
    {
        QStringList out;
        for (const Currency &c : page->model()->rows())
            out << c.symbol;
        return out;
    }
    static QString price(MultiCurrencySettingPageV2 *page, const char *symbol)
    {
        const int row = page->model()->indexOfSymbol(QString::fromLatin1(symbol));
        const CurrencyRowData data = page->model()->rowData(row);
        // A row without a price gives an empty text, which differs from a price of 0 shown as
        // ≈0.000000.
        return data.price ? currencyPriceText(*data.price) : QString();
    }
    QString baseShown(MultiCurrencySettingPageV2 *page)
    {
        auto *label = qobject_cast<QLabel *>(part(page, "multi_currency_base_value"));
        return label ? label->text() : QString();
    }
};

TEST_F(MultiCurrencySettingPageTest, TheListShowsOnlyWhileOnWithRatesSearchAndSelection)
{
    store({ row("CNY", 1, 1), row("USD", 7, 0), row("EUR", 8, -1), row("XAU", 3, 0, 2) });
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    MultiCurrencySettingPageV2 *page = open();
    ASSERT_TRUE(page);

    // Off: the card and the guide, no list; the base currency is still there.
    EXPECT_TRUE(part(page, "multi_currency_switch"));
    EXPECT_TRUE(part(page, "multi_currency_base"));
    EXPECT_TRUE(part(page, "multi_currency_base_guide"));
    EXPECT_FALSE(part(page, "multi_currency_list_card"));
    EXPECT_EQ(baseShown(page), QStringLiteral("CNY"));

    // On, from the row: stored, sent and the list below.
    QWidget *toggle = part(page, "multi_currency_switch");
    // The tap lands 30 pixels from the left edge, halfway down the row.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(30, toggle->height() / 2));
    // Stored without waiting for the server; only the request is awaited.
    EXPECT_TRUE(UserSwitches::value(UserSwitch::MultiCurrency));
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/user/updateconfig").isEmpty(); }));
    EXPECT_EQ(last("user/updateconfig").formField(QStringLiteral("v")), QStringLiteral(R"({"mcurrency":1})"));
    // XAU has type 2 and is left out, so four stored rows give three.
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 3; }));
    EXPECT_EQ(symbols(page), (QStringList { "CNY", "EUR", "USD" })) << "type 1, selected first";
    ASSERT_TRUE(part(page, "multi_currency_list_card"));
    auto *list = page->column()->findChild<CurrencyListView *>(QStringLiteral("multi_currency_list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->height(), 3 * list->sizeHintForRow(0)) << "the page scrolls, not the list";

    if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
        pumpEvents(5);
        host->grab().save(dir + QStringLiteral("/multi_currency_on.png"));
    }
    EXPECT_EQ(price(page, "CNY"), QStringLiteral("≈1.000000"));
    EXPECT_EQ(price(page, "USD"), QStringLiteral("≈7.000000"));

    // A search finds every type; one missing from the full list has no rate.
    auto *search = page->column()->findChild<QLineEdit *>(QStringLiteral("multi_currency_search"));
    ASSERT_TRUE(search);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("xau"));
    ASSERT_TRUE(waitFor([&] { return symbols(page) == QStringList { "XAU" }; }));
    // XAU is stored with a rate of 3, but that rate is not used: the row shows 0.
    EXPECT_EQ(price(page, "XAU"), QStringLiteral("≈0.000000"));
    search->selectAll();
    QTest::keyClicks(search, QStringLiteral("usd"));
    ASSERT_TRUE(waitFor([&] { return symbols(page) == QStringList { "USD" }; }));

    // Selected in the result, kept when the field is cleared.
    list->setFocus();
    list->setCurrentIndex(page->model()->index(0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(selectChangeCount, 1);
    search->clear();
    // Clearing brings the full list back at once, unlike a typed search, which is awaited above.
    ASSERT_EQ(symbols(page).size(), 3);
    EXPECT_EQ(page->model()->at(page->model()->indexOfSymbol(QStringLiteral("USD"))).iscommon, 1);
    // The model already has the mark, but the write to the table may end later. False keeps the
    // wait going while USD is missing or unmarked.
    ASSERT_TRUE(waitFor([&] {
        for (const Currency &c : stored())
            if (c.symbol == QLatin1String("USD"))
                return c.iscommon == 1;
        return false;
    }));

    // Off again: the list goes.
    toggle = part(page, "multi_currency_switch");
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(30, toggle->height() / 2));
    EXPECT_FALSE(UserSwitches::value(UserSwitch::MultiCurrency));
    EXPECT_FALSE(part(page, "multi_currency_list_card"));
}

TEST_F(MultiCurrencySettingPageTest, TheBaseCurrencyChangesOnlyWhenTheServerAccepts)
{
    store({ row("CNY", 1, 1), row("USD", 7, 1) });
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    MultiCurrencySettingPageV2 *page = open();
    ASSERT_TRUE(page);
    // Starts the change without awaiting it, because the task cannot end before the dialog is
    // answered. The button is tapped once the dialog is found, and only then is the task awaited,
    // so the server's answer has been handled on return. If no dialog comes, the check fails and
    // the tap is skipped, as the pointer is still null.
    const auto confirmChange = [&](const char *code) {
        auto change = page->switchBase(QString::fromLatin1(code));
        QWidget *dialog = nullptr;
        EXPECT_TRUE(waitFor([&] { return (dialog = find(QStringLiteral("base_currency_change_dialog"))); }));
        if (dialog)
            QTest::mouseClick(
                dialog->findChild<QWidget *>(QStringLiteral("confirm_delete_button")), Qt::LeftButton);
        awaitTask(std::move(change));
    };

    // The current one again asks nothing.
    awaitTask(page->switchBase(QStringLiteral("CNY")));
    EXPECT_FALSE(find(QStringLiteral("base_currency_change_dialog")));
    EXPECT_TRUE(server.requestsTo("/user/updateconfig").isEmpty());

    // The fault hits one request: the first change fails and leaves session and page at CNY, and
    // the same change made again goes through.
    peer->failNext("/user/updateconfig", ApiFault::EmptyMessage, 1, 500);
    confirmChange("USD");
    EXPECT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("CNY"));
    EXPECT_EQ(baseShown(page), QStringLiteral("CNY"));

    confirmChange("USD");
    EXPECT_EQ(
        last("user/updateconfig").formField(QStringLiteral("v")), QStringLiteral(R"({"basecur":"USD"})"));
    // Once the server has accepted, the new code is in the session, in the user config and on the
    // page.
    EXPECT_EQ(SessionContext::instance().baseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(UserApiConfigs::getString(QStringLiteral("basecur"), std::nullopt), QStringLiteral("USD"));
    EXPECT_EQ(baseShown(page), QStringLiteral("USD"));
    EXPECT_EQ(nav->top()->content(), page) << "the loading dialog closed";
}

} // namespace
