/*
 * Builds account, group, currency and price-map values in memory, so that a test spells out just
 * the fields it compares. The account builders start from account(), which fills the common fields
 * for user "u1", and then overwrite what differs. An empty currency or group argument to them
 * leaves that field as the constructor set it. Nothing here touches a database; storing a record
 * is up to the test.
 */
#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "currency/currency_price_map.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Small account records for the statistics and list tests.
namespace asset_fixture {

// The id also gives the name and the creation time: id 3 is "a3", created at 3, so a higher id
// means a later account.
inline Asset account(
    qint64 id, int type, double money, const char *currency = "", int incount = 1, int status = 0)
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    a.name = QStringLiteral("a%1").arg(id);
    a.type = type;
    a.money = money;
    a.incount = incount;
    a.status = status;
    a.createtime = id;
    if (*currency)
        a.currency = QString::fromLatin1(currency);
    return a;
}

// The everyday account `id` of `user` as the lists show it: "acct<id>", holding 10 × id.
inline Asset listed(const QString &user, qint64 id, int status = Asset::statusNormal)
{
    Asset a = account(id, Asset::typeCommon, 10 * id, "", 1, status);
    a.userid = user;
    a.name = QStringLiteral("acct%1").arg(id);
    a.icon = QStringLiteral("");
    return a;
}

// Account `id` of `user` at place `sort` of its list, in `group` when one is given.
inline Asset placed(
    const QString &user, qint64 id, int type, int sort, const char *group = "", int status = 0, int stype = 0)
{
    // The balance is 0, since these records are about place and grouping.
    Asset a = account(id, type, 0, "", 1, status);
    a.userid = user;
    a.icon = QString();
    a.stype = stype;
    a.sort = sort;
    if (*group)
        a.groupId = QString::fromLatin1(group);
    return a;
}

// The principal goes into the loan record, apart from the account's own money. That record is
// present even when the principal is 0.
inline Asset debtLoan(
    qint64 id, int stype, double money, const char *currency = "", double principal = 0, int status = 0)
{
    Asset a = account(id, Asset::typeDebtLoan, money, currency, 1, status);
    a.stype = stype;
    LoanInfo loan;
    loan.money = principal;
    a.loanInfo = loan;
    return a;
}

// Credit details are present in every case, but a plan is added only for a non-zero instalment.
// With 120 the card gets one plan of 120 in total, one period long, with a count of 0.
inline Asset card(qint64 id, double money, double instalment = 0, const char *currency = "", int incount = 1)
{
    Asset a = account(id, Asset::typeCredit, money, currency, incount);
    a.creditInfo = CreditInfo();
    if (instalment != 0) {
        Installment plan;
        plan.money = instalment;
        plan.totalMoney = instalment;
        plan.totalCount = 1;
        plan.count = 0;
        a.installmentList.push_back(plan);
    }
    return a;
}

// Works on its own copy and returns it, so it can wrap another builder, as in inGroup(card(3, 50),
// "g1").
inline Asset inGroup(Asset a, const char *group)
{
    a.groupId = QString::fromLatin1(group);
    return a;
}

inline AssetGroup group(const char *id, const char *name)
{
    AssetGroup g;
    g.id = QString::fromLatin1(id);
    g.name = QString::fromLatin1(name);
    return g;
}

inline Currency currency(const char *code, double price)
{
    Currency c;
    c.symbol = QString::fromLatin1(code);
    c.baseprice = price;
    return c;
}

using PriceRows = std::vector<std::pair<const char *, std::optional<Currency>>>;

// A row may carry no currency; its code is then still put into the map, with an empty value.
inline std::shared_ptr<const CurrencyPriceMap> priceMap(const PriceRows &rows)
{
    auto map = std::make_shared<CurrencyPriceMap>();
    for (const auto &[code, row] : rows)
        map->put(QString::fromLatin1(code), row);
    return map;
}

// CNY base; USD at 7, HKD at 0.9.
inline std::shared_ptr<const CurrencyPriceMap> rates()
{
    return priceMap(
        { { "CNY", currency("CNY", 1) }, { "USD", currency("USD", 7) }, { "HKD", currency("HKD", 0.9) } });
}

} // namespace asset_fixture
