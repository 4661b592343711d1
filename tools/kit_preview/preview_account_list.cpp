// The account list with a fixture of accounts, wide and narrow.
#include "preview_registry.h"

#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "ui/asset/preview/asset_list_page.h"

#include <QTimer>

namespace {

// Builds an account page from a fixed set of accounts and registers it for the preview at two
// widths, plain and with one row slid open. account() fills the common fields and creditCard()
// adds the credit data; accountList() passes the accounts, one group and a price map to the page,
// and accountListSlid() starts from that same page. The session and the home switch it sets are
// process-wide and are not restored afterwards, so they stay in force for later pictures.
Asset account(qint64 id, int type, const char *name, double money)
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    a.type = type;
    a.name = QString::fromUtf8(name);
    a.money = money;
    // The id doubles as creation time, which keeps the fixture free of the clock and gives each
    // account a distinct value.
    a.createtime = id;
    return a;
}

Asset creditCard(qint64 id, const char *name, double money, double limit, int stateDay, const char *payDay)
{
    Asset a = account(id, Asset::typeCredit, name, money);
    CreditInfo c;
    c.limit = limit;
    c.statedate = stateDay;
    c.paydate = QString::fromLatin1(payDay);
    a.creditInfo = c;
    return a;
}

Currency price(const char *code, double p)
{
    Currency c;
    c.symbol = QString::fromLatin1(code);
    c.baseprice = p;
    return c;
}

QWidget *accountList()
{
    // The same user id that account() puts on each asset; change the two together.
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("tok"));
    // Asset records on: the "Asset Analysis" card shows.
    HomeSwitchProviders::instance().balanceSheetSwitchProvider.set(true);
    std::vector<Asset> accounts;
    accounts.push_back(account(1, Asset::typeCommon, "Wallet", 1280.5));
    accounts.push_back(account(2, Asset::typeCommon, "Salary card", 36200));
    Asset gift = account(3, Asset::typeRecharge, "Gift card", 300);
    gift.incount = 0;
    accounts.push_back(gift);
    Asset usd = account(4, Asset::typeCommon, "Travel USD", 1000);
    usd.currency = QStringLiteral("USD");
    accounts.push_back(usd);
    accounts.push_back(creditCard(5, "Visa Platinum", -3250.4, 20000, 20, "8"));
    Asset shared = creditCard(6, "Visa supplementary", -420, -1, 20, "8");
    // Refers to account 5, the Visa Platinum above. The field can be reached because creditCard()
    // has set creditInfo, which account() alone does not do.
    shared.creditInfo->shareid = 5;
    accounts.push_back(shared);
    accounts.push_back(creditCard(7, "Store card", 150, -1, 3, "20d"));
    Asset fund = account(8, Asset::typeInvest, "Index fund", 52000);
    fund.groupId = QStringLiteral("g1");
    accounts.push_back(fund);
    Asset deposit = account(9, Asset::typeCommon, "Fixed deposit", 80000);
    deposit.groupId = QStringLiteral("g1");
    accounts.push_back(deposit);
    Asset debt = account(10, Asset::typeDebtLoan, "Car loan", -12000);
    debt.stype = Asset::stypeDebt;
    accounts.push_back(debt);
    Asset loan = account(11, Asset::typeDebtLoan, "Lent to Li", 800);
    loan.stype = Asset::stypeLoan;
    accounts.push_back(loan);

    AssetGroup savings;
    // Has to equal the groupId of the fund and the deposit above.
    savings.id = QStringLiteral("g1");
    savings.name = QStringLiteral("Savings");
    auto map = std::make_shared<CurrencyPriceMap>();
    map->put(QStringLiteral("CNY"), price("CNY", 1));
    // The key matches the currency given to account 4.
    map->put(QStringLiteral("USD"), price("USD", 7.1));

    auto *page = new AssetListPage(false);
    page->updateList({ accounts, { savings }, map });
    page->setGraceEntry(GraceEntryLine { QStringLiteral("Visa Platinum"), QStringLiteral("48 days") });
    return page;
}

// The index fund row slid open on its actions.
QWidget *accountListSlid()
{
    // The cast holds because accountList() creates an AssetListPage and returns it as a plain
    // QWidget.
    auto *page = static_cast<AssetListPage *>(accountList());
    // After the preview's resize, which lays the rows out again.
    QTimer::singleShot(
        0, page, [page] { page->model()->openSlide(page->model()->rowOf(QStringLiteral("asset_item_8"))); });
    page->model()->openSlide(page->model()->rowOf(QStringLiteral("asset_item_8")));
    return page;
}

// The names share a prefix on purpose of selection: "account_list_slid" as second program argument
// draws two of them, "account_list" all four.
static PreviewRegistrar reg({
    { "account_list_slid", accountListSlid, { 900, 700 } },
    { "account_list_slid_narrow", accountListSlid, { 390, 700 } },
    { "account_list_wide", accountList, { 900, 1100 } },
    { "account_list_narrow", accountList, { 390, 1100 } },
});

} // namespace
