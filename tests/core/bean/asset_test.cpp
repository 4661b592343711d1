/*
 * Checks the account type Asset: its JSON forms, the amounts derived from its balance, its status
 * rules and its sort order. The builders cash(), card() and debt() supply a plain account, a
 * credit card and a finished loan. An account is written in two forms, toJson with nested objects
 * and toDbJson with those objects as text, and one reader takes both. Amounts are compared
 * exactly, so the code must round to cents. Tests that depend on the base currency or time zone
 * set it through a guard object.
 */
#include "bean/asset.h"
#include "support/json_text.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"
#include "core/session/session_context.h"
#include "tz_guard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Lists the keys in iteration order, so a test can compare their order and not just which ones are
// there.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Sets the session's base currency for one scope. The destructor clears the code instead of
// restoring the earlier one, so an inner guard would also undo an outer one.
class BaseCurrencyGuard {
public:
    explicit BaseCurrencyGuard(QString code) { SessionContext::instance().setBaseCurrency(code); }
    ~BaseCurrencyGuard() { SessionContext::instance().setBaseCurrency(QString()); }
};

// Sets no currency and no nested info, so writing it shows the defaults.
Asset cash()
{
    Asset a(QStringLiteral("u1"));
    a.assetId = 7;
    a.name = QStringLiteral("Wallet");
    a.money = 100.0;
    return a;
}

// The account id and the share id are both above 2^53 and differ by one, so rounding through a
// double would show up in the tests.
Asset card()
{
    Asset a(QStringLiteral("u1"));
    a.assetId = 1734567890123456789LL;
    a.name = QStringLiteral("招商银行信用卡");
    a.icon = QStringLiteral("https://img.example/cmb.png");
    a.color = QStringLiteral("#FFCC0000");
    a.type = Asset::typeCredit;
    a.stype = 21;
    a.money = -2345.67;
    a.createtime = 1734567890;
    a.sort = 3;
    a.lastPayTime = 1735000000;
    a.currency = QStringLiteral("USD");
    CreditInfo c;
    c.statedate = 31;
    c.paydate = QStringLiteral("20d");
    c.limit = 50000.0;
    c.statein = 1;
    c.shareid = 1734567890123456790LL;
    a.creditInfo = c;
    AssetExtra e;
    e.bank = QStringLiteral("招商银行");
    a.extra = e;
    return a;
}

// The counterpart to card(): it has loan info but no credit info, and an empty remark, which is
// not the same as an unset one.
Asset debt()
{
    Asset a(QStringLiteral("u2"));
    a.assetId = 9;
    a.name = QStringLiteral("Owed to Li");
    a.type = Asset::typeDebtLoan;
    a.stype = Asset::stypeDebt;
    a.money = -0.01;
    a.status = Asset::statusFinished;
    a.incount = 0;
    a.currency = QStringLiteral("JPY");
    a.remark = QStringLiteral("");
    a.groupId = QStringLiteral("g-1");
    LoanInfo l;
    l.accountId = 7;
    l.startdate = QStringLiteral("2024-02-29");
    l.money = -500.0;
    l.totalpay = 499.99;
    a.loanInfo = l;
    AssetExtra e;
    e.initmoney = -500.0;
    e.ftime = 1735689600;
    a.extra = e;
    return a;
}

TEST(AssetRoundTrip, ServerMapAndRowReadBackUnchanged)
{
    for (const Asset &a : { cash(), card(), debt() }) {
        // The checks compare written maps, because == on two accounts looks only at the id.
        const Json server = a.toJson();
        const Json row = a.toDbJson();
        const auto fromServer = Asset::fromJson(server);
        const auto fromRow = Asset::fromJson(row);
        // Both results are dereferenced below, so an empty one has to stop the test.
        ASSERT_TRUE(fromServer && fromRow) << server.dump();
        EXPECT_EQ(fromServer->toJson(), server);
        EXPECT_EQ(fromRow->toDbJson(), row);
        EXPECT_EQ(fromRow->toJson(), server) << "row and server forms hold the same account";
        EXPECT_EQ(fromRow->assetId, a.assetId);
    }
}

TEST(AssetRoundTrip, SurvivesJsonText)
{
    // Through text, as the wire and the row columns carry it: 19-digit ids stay exact.
    const Asset a = card();
    const auto back = Asset::fromJson(Json::parse(a.toDbJson().dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->assetId, 1734567890123456789LL);
    ASSERT_TRUE(back->creditInfo);
    EXPECT_EQ(back->creditInfo->shareid, 1734567890123456790LL);
    EXPECT_EQ(back->money, -2345.67);
}

TEST(AssetWriter, KeyOrderAndNestedForms)
{
    const Asset a = debt();
    const QStringList order
        = { "id", "userid", "name", "icon", "color", "money", "incount", "type", "stype", "loan", "credit",
              "createtime", "status", "extra", "sort", "lastpaytime", "remark", "groupid", "currency" };
    EXPECT_EQ(keysOf(a.toJson()), order);
    EXPECT_EQ(keysOf(a.toDbJson()), order);

    const Json server = a.toJson();
    // Loan fields that were not set are still written, as null.
    EXPECT_EQ(server["loan"],
        j(R"({"accountId":7,"startdate":"2024-02-29","enddate":null,"remark":null,)"
          R"("money":-500.0,"totalpay":499.99})"));
    EXPECT_TRUE(server["credit"].is_null());
    EXPECT_EQ(server["extra"], j(R"({"initmoney":-500.0,"ftime":1735689600})"));

    const Json row = a.toDbJson();
    // In a row, a missing nested object is the text "null", while the server map above holds a
    // real null.
    EXPECT_EQ(row["credit"], Json("null"));
    // The row column is a string containing the same JSON that the server map nests.
    EXPECT_EQ(row["loan"], Json(server["loan"].dump()));
    EXPECT_EQ(row["money"].dump(), "-0.01");
    // Whole amounts keep their decimal, so money stays a floating-point number in the text.
    EXPECT_EQ(cash().toJson()["money"].dump(), "100.0");
}

TEST(AssetExtraWriter, OptionalKeys)
{
    struct Case {
        AssetExtra extra;
        const char *expected;
    };
    AssetExtra none;
    AssetExtra bank;
    bank.bank = QStringLiteral("ICBC");
    AssetExtra zeroTime;
    zeroTime.initmoney = 0.0;
    zeroTime.ftime = 0;
    // An unset initmoney is written as null, but an unset bank or ftime is left out. An ftime of 0
    // is left out as well, whereas an initmoney of 0.0 is kept.
    const Case cases[] = {
        { none, R"({"initmoney":null})" },
        { bank, R"({"initmoney":null,"bank":"ICBC"})" },
        { zeroTime, R"({"initmoney":0.0})" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.extra.toJson().dump(), j(c.expected).dump());
}

TEST(AssetReader, NullAndEmptyGiveNone)
{
    // No data gives an empty result here, not the missing-keys error that a partly filled map
    // raises.
    EXPECT_FALSE(Asset::fromJson(Json(nullptr)));
    EXPECT_FALSE(Asset::fromJson(Json::object()));
}

TEST(AssetReader, RowWithTextNullNestedColumns)
{
    // The nested columns hold the text "null", as toDbJson writes it, and must read as unset.
    const auto a = Asset::fromJson(j(R"({"id":3,"userid":"u","name":"n","icon":null,"money":1,"incount":1,
        "loan":"null","credit":"null","extra":"null"})"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->loanInfo);
    EXPECT_FALSE(a->creditInfo);
    EXPECT_FALSE(a->extra);
}

TEST(AssetReader, DefaultsForAbsentAndNullOptionalKeys)
{
    // The absent type and stype become 1 and 12. A null name reads as an empty text, while
    // currency and lastPayTime stay unset.
    const auto a = Asset::fromJson(j(R"({"id":3,"userid":"u","name":null,"icon":null,"money":5,"incount":1.9,
        "status":null,"createtime":null})"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, 1);
    EXPECT_EQ(a->stype, 12);
    EXPECT_EQ(a->name, QString());
    EXPECT_EQ(a->status, 0);
    EXPECT_EQ(a->createtime, 0);
    EXPECT_EQ(a->incount, 1) << "integer fields truncate a float";
    EXPECT_EQ(a->money, 5.0);
    EXPECT_FALSE(a->currency);
    EXPECT_FALSE(a->lastPayTime);
}

TEST(AssetReader, TimesInMillisecondsAreRefused)
{
    struct Case {
        const char *time;
        qint64 createtime; // 0: read as no time
        bool hasTime;
    };
    // Seconds of 2023 are kept; the same moment in milliseconds (a date in
    // the year 55840 if read as seconds) is read as no time.
    const Case cases[] = {
        { "1700000000", 1700000000, true },
        { "1700000000000", 0, false },
        { "1700000000000.0", 0, false },
        { "-1700000000000", 0, false },
        { "0", 0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        // One arg call fills all three places. createtime can only show a refused time as 0, while
        // lastPayTime and ftime become unset.
        const QString row
            = QStringLiteral(R"({"id":3,"userid":"u","name":"n","icon":null,"money":1,"incount":1,
            "createtime":%1,"lastpaytime":%1,"extra":{"ftime":%1}})")
                  .arg(QLatin1String(c.time));
        const auto a = Asset::fromJson(j(row.toStdString().c_str()));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->createtime, c.createtime);
        EXPECT_EQ(a->lastPayTime.has_value(), c.hasTime);
        ASSERT_TRUE(a->extra);
        EXPECT_EQ(a->extra->ftime.has_value(), c.hasTime);
    }
}

TEST(AssetReader, MissingKeysAreNamed)
{
    try {
        Asset::fromJson(j(R"({"id":3,"name":"n","money":1})"));
        FAIL() << "no error";
    } catch (const MissingKeysError &e) {
        // All missing keys are collected into one error. The absent type and stype are not named,
        // since they have defaults.
        EXPECT_EQ(e.keys(), QStringList({ "userid", "icon", "incount" }));
    }
}

TEST(AssetReader, ForbiddenNullsAreNamed)
{
    try {
        Asset::fromJson(
            j(R"({"id":3,"userid":"u","name":"n","icon":null,"money":null,"incount":1,"stype":null})"));
        FAIL() << "no error";
    } catch (const NullValuesError &e) {
        // A null stype is refused although an absent one gets its default. The null icon is
        // accepted and not listed.
        EXPECT_EQ(e.keys(), QStringList({ "money", "stype" }));
    }
}

TEST(AssetReader, WrongKindsFail)
{
    const char *base = R"({"id":3,"userid":"u","name":"n","icon":null,"money":1,"incount":1})";
    // Each value replaces one key of a readable map, so a failure can only come from that key. The
    // text "{bad" is of the right kind for a row column but does not parse, and "12.5" is not
    // converted to a number.
    const std::pair<const char *, Json> cases[] = {
        { "name", Json(5) },
        { "userid", Json(12) },
        { "loan", Json(5) },
        { "credit", Json::array({ 1 }) },
        { "extra", Json("{bad") },
        { "money", Json("12.5") },
        { "type", Json("2") },
        { "installs", Json("x") },
    };
    for (const auto &[key, value] : cases) {
        // A fresh map for each case, so that wrong values do not pile up.
        Json map = j(base);
        map[key] = value;
        EXPECT_THROW(Asset::fromJson(map), JsonFormatError) << key;
    }
}

TEST(AssetReader, InstalmentPlansFromServerKeepNullEntries)
{
    const auto a = Asset::fromJson(j(R"({"id":3,"userid":"u","name":"n","icon":null,"money":-1000,"incount":1,
        "type":2,"installs":[{"status":1,"money":300,"incount":1},null]})"));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->installmentList.size(), 2);
    // A null plan keeps its place in the list, so code that walks the list has to check each
    // entry.
    EXPECT_TRUE(a->installmentList[0]);
    EXPECT_FALSE(a->installmentList[1]);
    // Plans are read but not written back, so a round trip through toJson loses them.
    EXPECT_FALSE(a->toJson().contains("installs"));
    EXPECT_EQ(a->getInstallMoney(), 300.0);
}

TEST(AssetCurrency, NullCurrencyIsWrittenAsTheBaseCode)
{
    BaseCurrencyGuard base(QStringLiteral("HKD"));
    Asset a = cash();
    EXPECT_TRUE(a.isBaseCurrency());
    // The account itself still has no currency; the base code is filled in on writing. After
    // reading it back, HKD is a fixed value that no longer follows the base.
    EXPECT_EQ(a.toDbJson()["currency"], "HKD");
    const auto back = Asset::fromJson(a.toDbJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currency, QStringLiteral("HKD"));
    EXPECT_TRUE(back->isBaseCurrency());
    a.currency = QStringLiteral("USD");
    EXPECT_FALSE(a.isBaseCurrency());
}

TEST(AssetCurrency, DefaultBaseIsCny)
{
    // Needs an empty base code in the session, which is what the guard's destructor leaves behind.
    EXPECT_EQ(cash().toJson()["currency"], "CNY");
}

TEST(AssetEquality, SameIdIsSameAccount)
{
    // The two accounts differ in nearly everything else, so only the id can make them equal.
    Asset a = cash();
    Asset b = debt();
    b.assetId = a.assetId;
    EXPECT_TRUE(a == b);
    b.assetId = 8;
    EXPECT_FALSE(a == b);
}

TEST(AssetPredicates, ByTypeStatusAndSubtype)
{
    struct Case {
        int type, stype, status;
        bool common, debtLoan, finished, visible, huaBei;
    };
    // In these cases types 1, 3 and 4 are common, 5 is a debt or loan, and 2 and 6 are neither.
    // Only status 0 is visible. Subtype 22 sets isHuaBei for the card, while 21 does not.
    const Case cases[] = {
        { 1, 12, 0, true, false, false, true, false },
        { 3, 12, 2, true, false, false, false, false },
        { 4, 46, 0, true, false, false, true, false },
        { 2, 22, 0, false, false, false, true, true },
        { 2, 21, 0, false, false, false, true, false },
        { 5, 51, 1, false, true, true, false, false },
        { 6, 12, 0, false, false, false, true, false },
    };
    for (const auto &c : cases) {
        Asset a(QStringLiteral("u"));
        a.type = c.type;
        a.stype = c.stype;
        a.status = c.status;
        EXPECT_EQ(a.isCommon(), c.common) << c.type;
        EXPECT_EQ(a.isDebtLoan(), c.debtLoan) << c.type;
        EXPECT_EQ(a.isFinished(), c.finished) << c.type;
        EXPECT_EQ(a.isVisible(), c.visible) << c.type;
        EXPECT_EQ(a.isHuaBei(), c.huaBei) << c.type;
    }
}

TEST(AssetToggleVisible, OnlyForOrdinaryAccountsAndCards)
{
    // For types 1 to 4, status 0 becomes 2 and 2 becomes 0. A status of 1 on type 1 also goes to
    // 0, so whatever is not visible becomes visible. Types 5 and 6 keep the status they had.
    const std::tuple<int, int, int> cases[] = {
        // type, status before, status after
        { 1, 0, 2 },
        { 1, 2, 0 },
        { 1, 1, 0 },
        { 2, 2, 0 },
        { 3, 0, 2 },
        { 4, 0, 2 },
        { 5, 0, 0 },
        { 5, 1, 1 },
        { 6, 0, 0 },
    };
    for (const auto &[type, before, after] : cases) {
        Asset a(QStringLiteral("u"));
        a.type = type;
        a.status = before;
        a.toggleVisible();
        EXPECT_EQ(a.status, after) << type << " " << before;
    }
}

TEST(AssetMoney, AddMoneyKeepsTwoDecimals)
{
    Asset a = cash();
    a.money = 0.1;
    a.addMoney(0.2);
    // Adding plain doubles would give 0.30000000000000004 and fail this exact comparison.
    EXPECT_EQ(a.money, 0.3);
    a.addMoney(-100.3);
    EXPECT_EQ(a.money, -100.0);
}

// Builds a plan whose fee counts only when feeInCount is 1; std::nullopt leaves the fee out. An
// inCount of 0 keeps the whole plan out.
Installment plan(
    double money, double fee, std::optional<int> inCount, int status, std::optional<int> feeInCount)
{
    Installment p;
    p.money = money;
    p.fee = fee;
    p.inCount = inCount;
    p.status = status;
    InstallmentData d;
    d.feeincount = feeInCount;
    p.data = d;
    return p;
}

TEST(AssetMoney, InstalmentsCountedIntoTheDebt)
{
    struct Case {
        const char *what;
        double money;
        QList<std::optional<Installment>> plans;
        double installMoney;
        double withInstalment;
    };
    // The plans are subtracted from the balance: 300 + 12.5 = 312.5, and -1000 - 312.5 = -1312.5.
    // Status -1 drops a plan, but -3 does not. In the last case 300.004 - 300 leaves 0.004, which
    // rounds to 0.0.
    const Case cases[] = {
        { "no plans", -500.0, {}, 0.0, -500.0 },
        { "counted plan", -1000.0, { plan(300, 12.5, 1, 1, 1) }, 312.5, -1312.5 },
        { "interest not counted", -1000.0, { plan(300, 12.5, 1, 1, std::nullopt) }, 300.0, -1300.0 },
        { "plan kept out", -1000.0, { plan(300, 12.5, 0, 1, 1) }, 0.0, -1000.0 },
        { "completed plan", -1000.0, { plan(300, 12.5, 1, -1, 1) }, 0.0, -1000.0 },
        { "plan in error still counts", -1000.0, { plan(0.1, 0.2, 1, -3, 1) }, 0.3, -1000.3 },
        { "null entry", -10.0, { std::nullopt, plan(0.1, 0, 1, 1, std::nullopt) }, 0.1, -10.1 },
        { "balance equals what is owed", 300.0, { plan(300, 0, 1, 1, std::nullopt) }, 300.0, 0.0 },
        { "below a cent", 300.004, { plan(300, 0, 1, 1, std::nullopt) }, 300.0, 0.0 },
    };
    for (const auto &c : cases) {
        Asset a(QStringLiteral("u"));
        a.type = Asset::typeCredit;
        a.money = c.money;
        a.installmentList = c.plans;
        EXPECT_EQ(a.getInstallMoney(), c.installMoney) << c.what;
        const double left = a.getMoneyWithInstalment();
        EXPECT_EQ(left, c.withInstalment) << c.what;
        // -0.0 == 0.0 is true, so the comparison above cannot see a negative zero; only the sign
        // bit shows it.
        EXPECT_FALSE(left == 0 && std::signbit(left)) << c.what << ": negative zero";
    }
}

TEST(AssetMoney, DebtLoanMoneyBySubtype)
{
    // Subtype 51 passes on only negative balances and 52 only positive ones. A balance with the
    // wrong sign, or another subtype, gives 0.
    const std::tuple<int, double, double> cases[] = {
        { 51, -200.0, -200.0 },
        { 51, 0.0, 0.0 },
        { 51, 50.0, 0.0 },
        { 52, 200.0, 200.0 },
        { 52, -200.0, 0.0 },
        { 52, 0.0, 0.0 },
        { 12, -5.0, 0.0 },
    };
    for (const auto &[stype, money, expected] : cases) {
        Asset a(QStringLiteral("u"));
        a.type = Asset::typeDebtLoan;
        a.stype = stype;
        a.money = money;
        EXPECT_EQ(a.getDebtLoanMoney(), expected) << stype << " " << money;
    }
    // Again checked by sign bit, since -0.0 would pass an equality check against 0.0.
    Asset negativeZero(QStringLiteral("u"));
    negativeZero.stype = 51;
    negativeZero.money = -0.0;
    EXPECT_FALSE(std::signbit(negativeZero.getDebtLoanMoney()));
}

TEST(AssetAvailable, OwnAndSharedLimits)
{
    Asset holder = card();
    holder.money = -200;
    // card() sets a share id, which is removed so that the holder uses its own limit.
    holder.creditInfo->shareid.reset();
    holder.creditInfo->limit = 10000.0;

    Asset noLimit = card();
    noLimit.money = -200;
    noLimit.creditInfo = CreditInfo::fromJson(j(R"({"statedate":5})"));
    // Without a limit the result is the balance less 1: -200 gives -201, and 50 below gives 49.
    EXPECT_EQ(noLimit.getAvailable(), -201.0);

    Asset noCredit = cash();
    noCredit.money = 50;
    EXPECT_EQ(noCredit.getAvailable(), 49.0);

    // 10000 - 200.
    EXPECT_EQ(holder.getAvailable(), 9800.0);

    // Two cards sharing the holder's limit both show it less the combined balance.
    Asset sharer = card();
    sharer.money = -300.5;
    // The sharer's own limit of 1.0 must be ignored, and any use of it would show in the result.
    sharer.creditInfo->limit = 1.0;
    // A copy made before shareAsset is set, so the shared account does not point to itself and is
    // freed normally.
    auto holderPtr = std::make_shared<Asset>(holder);
    for (Asset *c : { &holder, &sharer }) {
        c->creditInfo->shareAsset = holderPtr;
        // The combined balance is -500.5, so both cards show 10000 - 500.5 = 9499.5.
        c->creditInfo->shareMoney = Decimal::add(-200, -300.5);
    }
    EXPECT_EQ(holder.getAvailable(), 9499.5);
    EXPECT_EQ(sharer.getAvailable(), 9499.5);

    // The balance of a card counts its instalment plans.
    Asset withPlan = card();
    withPlan.money = -100;
    withPlan.creditInfo->limit = 1000.0;
    withPlan.installmentList = { plan(250, 0, 1, 1, std::nullopt) };
    EXPECT_EQ(withPlan.getAvailable(), 650.0);
}

TEST(AssetHasPay, RepaidOnlyInTheSameYearAndMonthBeforeTheDate)
{
    // The rule goes by local year and month, so the zone is fixed to keep the cases the same on
    // every machine.
    TzGuard tz("Asia/Shanghai");
    const QDateTime pay = localDateTime(2025, 3, 20);
    struct Case {
        const char *what;
        qint64 paidAt;
        int year, month;
        bool repaid;
    };
    // The repayment date is an exclusive bound: one second before midnight counts and midnight
    // itself does not. A payment later in the same month does not count either.
    const Case cases[] = {
        { "never repaid", 0, 2025, 3, false },
        { "earlier this month", localSeconds(2025, 3, 5, 9), 2025, 3, true },
        { "last second before the date", localSeconds(2025, 3, 19, 23, 59, 59), 2025, 3, true },
        { "on the repayment date", localSeconds(2025, 3, 20), 2025, 3, false },
        { "this month after the date", localSeconds(2025, 3, 25), 2025, 3, false },
        { "previous month", localSeconds(2025, 2, 27), 2025, 3, false },
        { "same month a year earlier", localSeconds(2024, 3, 5), 2025, 3, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Asset::isHasPay(pay, c.paidAt, c.year, c.month), c.repaid) << c.what;
}

// The comparison accepts types other than Asset, and this one carries just the four fields it
// needs.
struct Sortable {
    int type, sort, stype;
    qint64 createtime;
};

TEST(AssetSort, ByType)
{
    struct Case {
        Sortable a, b;
        int sign;
    };
    // Each pair is decided by the first field that differs. In the first, the card wins although
    // its sort and createtime are higher.
    const Case cases[] = {
        { { 2, 9, 12, 9 }, { 1, 0, 12, 0 }, -1 }, // credit card first
        { { 1, 0, 12, 0 }, { 2, 9, 12, 9 }, 1 },
        { { 5, 0, 51, 0 }, { 3, 0, 12, 0 }, 1 }, // otherwise by type
        { { 1, 1, 12, 0 }, { 1, 2, 12, 0 }, -1 }, // then by sort
        { { 1, 1, 46, 0 }, { 1, 1, 21, 0 }, 1 }, // then by subtype
        { { 1, 1, 12, 200 }, { 1, 1, 12, 100 }, 1 }, // then oldest first
        { { 1, 1, 12, 100 }, { 1, 1, 12, 100 }, 0 },
    };
    for (const auto &c : cases) {
        const int r = Asset::sortAssetByType(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only the sign of a comparison has meaning.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.type << "/" << c.b.type;
    }
}

TEST(AssetSort, VisibleFirstThenByType)
{
    Asset hiddenCard = card();
    hiddenCard.status = Asset::statusHidden;
    Asset visibleCash = cash();
    Asset visibleCard = card();
    // Visibility is compared before type: a card leads only among accounts that are equally
    // visible.
    EXPECT_LT(Asset::sortAssetByTypeAndVisible(visibleCash, hiddenCard), 0);
    EXPECT_GT(Asset::sortAssetByTypeAndVisible(hiddenCard, visibleCash), 0);
    EXPECT_LT(Asset::sortAssetByTypeAndVisible(visibleCard, visibleCash), 0);

    QList<Asset> list = { cash(), hiddenCard, debt(), visibleCard };
    std::stable_sort(list.begin(), list.end(),
        [](const Asset &a, const Asset &b) { return Asset::sortAssetByTypeAndVisible(a, b) < 0; });
    QList<qint64> ids;
    // Packs status and type into one number: 2002 is the hidden card and 1005 the finished loan.
    // Neither is visible, so these two are ordered by type and not by status.
    for (const Asset &a : list)
        ids << a.status * 1000 + a.type;
    EXPECT_EQ(ids, QList<qint64>({ 2, 1, 2002, 1005 }));
}

TEST(AssetFromId, PlaceholderNamedByItsId)
{
    // The name is the id in full, with all 19 digits exact.
    const Asset a = Asset::fromId(1734567890123456789LL, QStringLiteral("u"));
    EXPECT_EQ(a.name, QStringLiteral("1734567890123456789"));
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.stype, 12);
    EXPECT_EQ(a.incount, 1);
}

} // namespace
