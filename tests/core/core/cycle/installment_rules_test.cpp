/*
 * Checks the rules behind the installment forms as plain calls, with no server or database. The
 * first fixture covers typed amounts: text is read into numbers, turned into hints, checked and
 * stored in a plan, and the plan is split into dated bills. The second covers prepayment, where a
 * form is checked, given a currency conversion if one is needed, and turned into a request map and
 * two preview bills. Both load English texts and start the money formatter first, since the
 * expected strings depend on them. Most tests are tables of cases, with the failing row named in
 * the message.
 */
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/cycle/installment/installment_amounts_rules.h"
#include "core/cycle/installment/installment_prepay_rules.h"
#include "core/cycle/installment/installment_utils.h"
#include "core/l10n/app_locale.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Text and number format are shared by the whole process, so they are set before each test and the
// formatter is reset after it.
class InstallmentAmountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected hints are written out in English, so the language is fixed here and not
        // taken from the machine.
        S::load(AppLocale::of("en", QStringLiteral("US")));
        DVMoneyFormatter::initFromNative();
    }
    void TearDown() override { DVMoneyFormatter::resetForTest(); }
};

// The hint names two amounts when the split is uneven and one when it is even. 100 over 3 gives
// 33.34 + 33.33 + 33.33 with first, and the 33.34 moves to the end with rnd. The intl type keeps
// whole units: 100 over 6 is five times 16, which leaves 20 for the last period.
TEST_F(InstallmentAmountsTest, PrincipalHints)
{
    const struct {
        const char *periods;
        const char *left;
        const char *principal;
        QString expected;
    } cases[] = {
        { "3", "first", "100",
            "Principal Deducted in First Installment 33.34 , and then principal deducted in each subsequent "
            "period 33.33" },
        { "3", "rnd", "100",
            "Principal Deducted in Each Period 33.33 , and principal deducted in the last installment "
            "33.34" },
        { "6", "intl", "100",
            "Principal Deducted in Each Period 16.00 , and principal deducted in the last installment "
            "20.00" },
        { "4", "first", "100", "Principal Deducted Each Period 25.00" },
        { "4", "intl", "100", "Principal Deducted Each Period 25.00" },
        { " 4 ", "last", " 100 ", "Principal Deducted Each Period 25.00" },
        // An unlisted type splits into zeros, which read as equal shares.
        { "3", "other", "100", "Principal Deducted Each Period 0.00" },
        // No hint without periods or principal, or with text that is not a number.
        { "", "first", "100", "" },
        { "0", "first", "100", "" },
        { "abc", "first", "100", "" },
        { "3", "first", "", "" },
        { "3", "first", "0", "" },
    };
    for (const auto &c : cases) {
        // The typed text goes through the same readers as the form, so blanks around a number and
        // text that is no number are covered along with the hint.
        const int n = InstallmentAmountsRules::readPeriods(QString::fromLatin1(c.periods));
        const double p = InstallmentAmountsRules::readAmount(QString::fromLatin1(c.principal));
        EXPECT_EQ(InstallmentAmountsRules::moneyHint(n, QString::fromLatin1(c.left), p), c.expected)
            << c.periods << " " << c.left << " " << c.principal;
    }
}

// The fee type picks the wording, and under ave the left type decides which period takes the odd
// cent: 10 over 3 is 3.34 + 3.33 + 3.33 with first, and 3.33 + 3.33 + 3.34 with last. An unknown
// fee type reads as two dashes, while a zero fee or zero periods gives no hint at all.
TEST_F(InstallmentAmountsTest, FeeHintsByFeeType)
{
    const struct {
        int periods;
        const char *left;
        const char *feeType;
        double fee;
        QString expected;
    } cases[] = {
        { 3, "first", "first", 30,
            "Interest Deducted from First Installment 30.00 , and then no interest in each subsequent "
            "period" },
        // The last type reuses the first type's second text, the amount at the end.
        { 3, "first", "last", 30,
            "Interest Deducted from Last Installment, and then no interest in each subsequent period 30.00" },
        { 3, "first", "ave", 10,
            "Interest Deducted in First Installment 3.34 , and then interest deducted in each subsequent "
            "period "
            "3.33" },
        { 3, "last", "ave", 10,
            "Interest Deducted in Each Period 3.33 , and interest deducted in the last installment 3.34" },
        { 3, "first", "ave", 30, "Interest Deducted Each Period 10.00" },
        { 3, "odd", "ave", 10, "Interest Deducted Each Period 0.00" },
        { 3, "first", "weird", 10, "--" },
        { 3, "first", "ave", 0, "" },
        { 0, "first", "first", 30, "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(InstallmentAmountsRules::feeHint(
                      c.periods, QString::fromLatin1(c.left), QString::fromLatin1(c.feeType), c.fee),
            c.expected)
            << c.left << " " << c.feeType << " " << c.fee;
}

// The order of the left types is part of the check, because the picker shows them as listed.
TEST_F(InstallmentAmountsTest, TypeNamesInPickerOrder)
{
    QStringList left;
    for (const auto &t : InstallmentAmountsRules::leftTypes())
        left << t.value;
    EXPECT_EQ(left, (QStringList { "first", "last", "rndf", "rnd", "intf", "intl" }));
    EXPECT_EQ(
        InstallmentAmountsRules::leftTypeName(QStringLiteral("rndf")), S::installment_left_round_first());
    EXPECT_EQ(InstallmentAmountsRules::feeTypeName(QStringLiteral("last")), S::installment_fee_type_last());
    // Names are matched by exact case, and a type that is unknown or not set reads as two dashes.
    EXPECT_EQ(InstallmentAmountsRules::leftTypeName(QStringLiteral("FIRST")), "--");
    EXPECT_EQ(InstallmentAmountsRules::feeTypeName(std::nullopt), "--");
}

// Checks run in the order start date, principal, periods, and each value is stored as soon as it
// passes. A plan refused for its periods therefore already holds the principal of 1200.
TEST_F(InstallmentAmountsTest, PreCheckStopsAtTheFirstFailureAndStoresWhatPassed)
{
    // Today is passed in, so the executed count does not depend on the day the test runs.
    const QDate today(2024, 3, 20);
    const QDateTime start(QDate(2024, 1, 15), QTime(9, 30));
    const struct {
        std::optional<QDateTime> start;
        const char *principal;
        const char *periods;
        const char *fee;
        // Empty when the input is accepted.
        QString refusal;
        double totalMoney; // what the plan holds afterwards
        int totalCount;
        // Monthly dates counted back from today that lie after the start, but no more than the
        // total: three here, cut to 2 or 1 for plans that short, and 0 for a start in May.
        int executed;
        double totalFee;
    } cases[] = {
        { std::nullopt, "100", "12", "", S::common_select_start_date(), 0, 0, 0, 0 },
        { start, "", "12", "", "请输入分期总金额", 0, 0, 0, 0 },
        { start, "0", "12", "", "请输入分期总金额", 0, 0, 0, 0 },
        { start, "abc", "12", "", "请输入分期总金额", 0, 0, 0, 0 },
        // The principal is stored before the periods are refused.
        { start, "1200", "", "", "请输入总期数", 1200, 0, 0, 0 },
        { start, "1200", "0", "", "请输入总期数", 1200, 0, 0, 0 },
        // 20 March, 20 February and 20 January lie after the 15 January start.
        { start, "1200", "12", "", QString(), 1200, 12, 3, 0 },
        { start, "1200", " 12 ", "120", QString(), 1200, 12, 3, 120 },
        // Up to 9999 periods are taken as typed; the executed count stops at them.
        { start, "1200", "9999", "", QString(), 1200, 9999, 3, 0 },
        { start, "1200", "2", "", QString(), 1200, 2, 2, 0 },
        { start, "1200", "1", "", QString(), 1200, 1, 1, 0 },
        { QDateTime(QDate(2024, 5, 1), QTime(0, 0)), "100", "3", "", QString(), 100, 3, 0, 0 },
    };
    for (const auto &c : cases) {
        // A new plan for each row, so the zeros expected after a refusal are not left over from,
        // or hidden by, the row before.
        Installment plan = Installment::newInstance();
        InstallmentAmountsRules::AmountsInput in;
        in.start = c.start;
        in.principal = QString::fromLatin1(c.principal);
        in.periods = QString::fromLatin1(c.periods);
        in.fee = QString::fromLatin1(c.fee);
        const auto refusal = InstallmentAmountsRules::preCheck(plan, in, today);
        // An accepted input returns no value, which is compared as an empty string.
        EXPECT_EQ(refusal.value_or(QString()), c.refusal) << c.principal << "/" << c.periods;
        EXPECT_EQ(plan.totalMoney, c.totalMoney) << c.principal << "/" << c.periods;
        EXPECT_EQ(plan.totalCount, c.totalCount) << c.periods;
        EXPECT_EQ(plan.count, c.executed) << c.periods;
        EXPECT_EQ(plan.totalFee, c.totalFee) << c.fee;
        // The start is compared for accepted rows only; the row without a start is refused and has
        // nothing to read.
        if (!refusal) {
            EXPECT_EQ(plan.startInSec, c.start->toSecsSinceEpoch());
        }
    }
}

// The plan keeps all its periods, but the bill list made from it stops at 120.
TEST_F(InstallmentAmountsTest, NineThousandPeriodsShowTheFirst120Bills)
{
    Installment plan = Installment::newInstance();
    InstallmentAmountsRules::AmountsInput in;
    in.start = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
    in.principal = QStringLiteral("99990");
    in.periods = QStringLiteral("9999");
    // The check is also what fills the plan, so it has to pass before bills can be made from it.
    ASSERT_FALSE(InstallmentAmountsRules::preCheck(plan, in, QDate(2024, 1, 20)));
    EXPECT_EQ(generatePlanBills(plan).size(), 120);
}

// Interest can count as debt only when the principal does. With debt off, an interest switch left
// on gives the same result as one that is off.
TEST_F(InstallmentAmountsTest, DebtSwitchesAtSubmission)
{
    const struct {
        bool debt;
        bool interest;
        int inCount;
        std::optional<int> feeInCount;
    } cases[] = {
        { true, true, 1, 1 },
        { true, false, 1, std::nullopt },
        // A hidden interest switch that was on is ignored.
        { false, true, 0, std::nullopt },
        { false, false, 0, std::nullopt },
    };
    for (const auto &c : cases) {
        // Built fresh per row, since a value left in the fee setting would hide that the rule
        // clears it.
        Installment plan = Installment::newInstance();
        InstallmentAmountsRules::applySubmission(plan, QStringLiteral("u1"), c.debt, c.interest);
        EXPECT_EQ(plan.userid, QStringLiteral("u1"));
        EXPECT_EQ(plan.inCount, c.inCount);
        EXPECT_EQ(plan.data->feeincount, c.feeInCount);
        const Json sent = plan.toJson();
        EXPECT_EQ(sent["incount"], c.inCount);
        // Presence and value are checked apart: an interest switch that is off is sent as a null
        // under its key, not by leaving the key out.
        ASSERT_TRUE(sent["data"].contains("feeincount")) << "the key goes either way";
        EXPECT_EQ(sent["data"]["feeincount"], c.feeInCount ? Json(*c.feeInCount) : Json(nullptr));
    }
}

// The start date is printed as year, month and day, and a count of zero is written as 0.
TEST_F(InstallmentAmountsTest, ExecutedExplanation)
{
    EXPECT_EQ(InstallmentAmountsRules::executedExplanation(QDate(2024, 3, 15), 0),
        "The number of executed periods is automatically calculated based on the start date you selected, "
        "which is 2024-03-15, So the number of executed periods is 0");
}

// Plans of 12 and 120 periods: every remainder rule puts the remainder on
// its period and the bills add up to the principal and the fee.
TEST_F(InstallmentAmountsTest, PlanBillsOf12And120PeriodsByRemainderRule)
{
    // Replaces the English texts loaded by the fixture for this test; the checks below look at
    // amounts and dates only.
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    const struct {
        const char *left;
        // Tells which end takes the remainder: the last period when true, the first when false.
        bool remainderLast;
    } rules[] = { { "first", false }, { "rndf", false }, { "intf", false }, { "last", true }, { "rnd", true },
        { "intl", true } };
    for (int periods : { 12, 120 }) {
        for (const auto &r : rules) {
            Installment plan = Installment::newInstance();
            plan.totalCount = periods;
            plan.totalMoney = 1000;
            plan.totalFee = 100;
            // The 31st is chosen because many months lack it, and 2024 has a 29 February.
            plan.startInSec = localSeconds(2024, 1, 31, 10, 0);
            plan.data->lefttype = QString::fromLatin1(r.left);
            // With ave the fee is split by the same remainder rule as the principal, so both odd
            // parts land on one bill.
            plan.data->feetype = QStringLiteral("ave");
            const QList<Bill> bills = generatePlanBills(plan);
            // Stops here on a wrong size, as the loop and the date checks below read the bills by
            // index.
            ASSERT_EQ(bills.size(), periods) << r.left;
            // The pair holds the amount of the first period and that of the last. For 1000 over 12
            // at two decimals, eleven periods of 83.33 make 916.63 and leave 83.37 for the odd
            // one.
            const auto principal = getInstallmentLeftValue(periods, plan.data->lefttype.value(), 1000);
            const auto fee = getInstallmentLeftValue(periods, plan.data->lefttype.value(), 100);
            double sum = 0;
            for (int i = 0; i < periods; ++i) {
                const bool odd = r.remainderLast ? i == periods - 1 : i == 0;
                const double expected = r.remainderLast
                    ? (odd ? principal.second + fee.second : principal.first + fee.first)
                    : (odd ? principal.first + fee.first : principal.second + fee.second);
                // A bill holds principal and fee together, so both splits are added before
                // comparing.
                EXPECT_NEAR(bills[i].money, expected, 1e-9)
                    << r.left << " " << periods << " period " << i + 1;
                sum += bills[i].money;
            }
            // 1000 of principal and 100 of fee. The tolerance is wider than for one bill because
            // up to 120 rounded sums add up their errors.
            EXPECT_NEAR(sum, 1100, 1e-6) << r.left << " " << periods;
            // With an even split the odd period would look like the others, and the loop could not
            // show where the remainder went.
            EXPECT_NE(principal.first, principal.second) << "1000 does not split evenly over " << periods;
            // Dates: the 31st, cut in short months, back to the 31st after them.
            EXPECT_EQ(bills[1].time, localSeconds(2024, 2, 29));
            // Counted from the start and not from the bill before, which would carry 29 February
            // on to 29 March.
            EXPECT_EQ(bills[2].time, localSeconds(2024, 3, 31));
            EXPECT_EQ(bills[11].time, localSeconds(2024, 12, 31));
        }
    }
}

// Beside texts and formatter, these tests need the record services, because preview bills get
// their ids through them.
class InstallmentPrepayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        S::load(AppLocale::of("en", QStringLiteral("US")));
        DVMoneyFormatter::initFromNative();
        // Copied before the wiring below changes the shared instance, so that tear-down can put
        // back what was there.
        held = RecordServices::instance();
        // Bill ids as the app makes them.
        ServiceWiring::install();
    }
    void TearDown() override
    {
        // The instance is returned by reference, so this assignment restores the shared services
        // for the tests that follow.
        RecordServices::instance() = held;
        DVMoneyFormatter::resetForTest();
    }

    RecordServices held;

    // An account without a currency is passed as nullopt; the rules then treat it like one in the
    // base currency.
    static Asset account(qint64 id, const char *name, std::optional<QString> currency)
    {
        Asset a(QStringLiteral("u1"));
        a.assetId = id;
        a.name = QString::fromUtf8(name);
        a.currency = currency;
        return a;
    }
    // A form for plan 501 on card account 2, with 900 of principal and 90 of fee remaining. The
    // paying account, amount and fee text are left for each test to fill in.
    static InstallmentPrepayForm form(std::optional<QString> planCurrency = QStringLiteral("CNY"))
    {
        InstallmentPrepayForm f;
        f.plan = Installment::newInstance();
        f.plan.dataId = 501;
        f.plan.assetid = 2;
        f.plan.money = 900;
        f.plan.fee = 90;
        f.planAccount = account(2, "Card", planCurrency);
        f.date = QDateTime::fromSecsSinceEpoch(1710000000);
        f.remark = QStringLiteral("Prepayment of Installments");
        return f;
    }
    // A conversion from dollars to CNY. The source includes the fee, so 100 with a fee of 10 is
    // passed as 110. Target and base share a currency here.
    static CurrencyValues converted(double source, double fee, double target, double base)
    {
        CurrencyValues v;
        v.srcSymbol = QStringLiteral("USD");
        v.srcValue = source;
        v.srcFeeOrCoupon = fee;
        v.targetSymbol = QStringLiteral("CNY");
        v.targetValue = target;
        v.baseSymbol = QStringLiteral("CNY");
        v.baseValue = base;
        return v;
    }
    // Lists the keys as the map iterates over them, so comparing the result checks their order as
    // well as their presence.
    static std::vector<std::string> keysOf(const Json &map)
    {
        std::vector<std::string> keys;
        for (auto it = map.begin(); it != map.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }
    // The user's base currency as handed to the rules; an account in another currency makes them
    // ask for a conversion.
    const QString base = QStringLiteral("CNY");
};

TEST_F(InstallmentPrepayTest, RequestKeysInOrderWithoutConversion)
{
    InstallmentPrepayForm f = form();
    // No currency on this side and the base currency on the card, so the check goes straight to
    // the preview.
    f.fromAccount = account(1, "Bank", std::nullopt);
    f.amountText = QStringLiteral("900");
    ASSERT_EQ(InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::Preview);
    // 7 is the book id, and the empty list means no images.
    Json map = InstallmentPrepayRules::requestMap(f, 7, {});
    EXPECT_EQ(keysOf(map),
        (std::vector<std::string> { "dataid", "bookid", "time", "fee", "money", "fromid", "remark" }));
    // The full text also fixes the number forms: ids and time are whole numbers, while fee and
    // money keep a decimal even for 0 and 900. The fee text was never set and counts as zero.
    EXPECT_EQ(map.dump(),
        R"({"dataid":501,"bookid":7,"time":1710000000,"fee":0.0,"money":900.0,"fromid":1,)"
        R"("remark":"Prepayment of Installments"})");
    // A blank remark and no images leave their keys out; images come after the remark.
    f.remark = QStringLiteral("  ");
    map = InstallmentPrepayRules::requestMap(f, 7, { QStringLiteral("k1") });
    EXPECT_EQ(keysOf(map),
        (std::vector<std::string> { "dataid", "bookid", "time", "fee", "money", "fromid", "images" }));
}

// Three currencies take part: dollars pay, the card is in HKD and the base is CNY. The transfer
// needs one conversion and the expense on the card another, and a single answer supplies both.
TEST_F(InstallmentPrepayTest, RequestKeysInOrderWithBothConversions)
{
    InstallmentPrepayForm f = form(QStringLiteral("HKD"));
    f.fromAccount = account(1, "Dollar", QStringLiteral("USD"));
    f.amountText = QStringLiteral("100");
    f.feeText = QStringLiteral("5");
    EXPECT_EQ(
        InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::AskConversion);
    const CurrencyValues asked = InstallmentPrepayRules::conversionToAsk(f, base);
    // The amount of 100 plus the fee of 5, as the whole sum leaves the paying account.
    EXPECT_EQ(asked.srcValue, 105);
    EXPECT_EQ(asked.srcFeeOrCoupon, 5);
    // Source and fee come from the form and are locked, so only the other side of the conversion
    // can be filled in.
    EXPECT_FALSE(asked.srcEditable);
    EXPECT_FALSE(asked.feeEditable);
    EXPECT_EQ(asked.targetSymbol, QStringLiteral("HKD"));
    // Plays the answer to the question: the same values with target and base filled in.
    CurrencyValues back = asked;
    back.targetValue = 800;
    back.baseValue = 720;
    // No value returned means the conversion was accepted and is now held by the form.
    ASSERT_FALSE(InstallmentPrepayRules::convertCurrency(f, back, base));
    ASSERT_TRUE(f.spendCurrency);
    // P times the base-to-target ratio, to two decimals.
    EXPECT_EQ(f.spendCurrency->srcValue, 900);
    // 900 HKD of principal times 720 / 800 gives 810 in the base currency.
    EXPECT_EQ(f.spendCurrency->targetValue, 810);
    EXPECT_EQ(f.spendCurrency->baseValue, 810);
    // The same form asked for a conversion before; with both now held it may go on to the preview.
    ASSERT_EQ(InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::Preview);
    f.remark.clear();
    const Json map = InstallmentPrepayRules::requestMap(f, 7, {});
    EXPECT_EQ(keysOf(map),
        (std::vector<std::string> {
            "dataid", "bookid", "time", "fee", "money", "fromid", "spendCurrency", "transferCurrency" }));
    EXPECT_EQ(
        keysOf(map["transferCurrency"]), (std::vector<std::string> { "ss", "sv", "ts", "tv", "bs", "bv" }));
    EXPECT_EQ(map["transferCurrency"]["sv"], 105.0);
    EXPECT_EQ(map["spendCurrency"]["ss"], "HKD");

    // The first bill is the expense for the remaining principal on the card, the second the
    // repayment from the paying account to the card.
    const QList<Bill> bills = InstallmentPrepayRules::previewBills(f, QStringLiteral("u1"), {});
    ASSERT_EQ(bills.size(), 2);
    EXPECT_EQ(bills[0].type, Bill::Spend);
    EXPECT_EQ(bills[0].money, 900);
    EXPECT_EQ(bills[0].assetid, 2);
    // The repayment carries the full 105 with the 5 of fee noted in its extra data, not 100 with a
    // fee on top.
    EXPECT_EQ(bills[1].type, Bill::CreditRepay);
    EXPECT_EQ(bills[1].money, 105);
    EXPECT_EQ(bills[1].fromid, 1);
    EXPECT_EQ(bills[1].targetid, 2);
    EXPECT_EQ(bills[1].extra->transfee, 5);
    EXPECT_TRUE(bills[1].isLastInGroup);
    // Both bills are made in one go, so their ids must not come out equal.
    EXPECT_NE(bills[0].id, bills[1].id);
}

// A conversion already given is scaled to later edits instead of being asked for again. The rate
// stays at 700 / 100 = 7, so a net amount of 200 becomes 1400.
TEST_F(InstallmentPrepayTest, ConversionFollowsAmountAndFeeChangedAfterIt)
{
    InstallmentPrepayForm f = form();
    f.fromAccount = account(1, "Dollar", QStringLiteral("USD"));
    f.amountText = QStringLiteral("100");
    f.feeText = QStringLiteral("10");
    // 100 net of the fee was 700 in the card's currency.
    ASSERT_FALSE(InstallmentPrepayRules::convertCurrency(f, converted(110, 10, 700, 700), base));
    // Changed after the conversion, which still holds the old 110 and 700 at this point.
    f.amountText = QStringLiteral("200");
    f.feeText = QStringLiteral("20");
    // The edits alone must not send the user back to the conversion question.
    ASSERT_EQ(InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::Preview);
    const Json map = InstallmentPrepayRules::requestMap(f, 7, {});
    EXPECT_EQ(map["money"], 200.0);
    EXPECT_EQ(map["fee"], 20.0);
    // 200 plus the fee of 20: the source includes the fee, while money and fee are also sent on
    // their own.
    EXPECT_EQ(map["transferCurrency"]["sv"], 220.0) << "the converted source is what is sent";
    EXPECT_EQ(map["transferCurrency"]["tv"], 1400.0) << "at the same rate";
    EXPECT_EQ(map["transferCurrency"]["bv"], 1400.0);
    // Index 1 is the repayment, which follows the scaled source and not the 110 first converted.
    EXPECT_EQ(InstallmentPrepayRules::previewBills(f, QStringLiteral("u1"), {})[1].money, 220);
}

// Each row has a single fault, so its message shows which check refused it. Both sides are in the
// base currency, so no conversion question gets in the way.
TEST_F(InstallmentPrepayTest, RefusalsBeforeAnyRequest)
{
    struct Case {
        const char *amount;
        const char *fee;
        bool fromAccount;
        bool imagesReady;
        QString message;
    };
    const std::vector<Case> cases {
        { "100", "", false, true, S::installment_pre_pay_wrong_from_asset() },
        { "", "", true, true, S::installment_pre_pay_wrong_money() },
        { "0", "", true, true, S::installment_pre_pay_wrong_money() },
        { "0.00", "5", true, true, S::installment_pre_pay_wrong_money() },
        { "100", "-1", true, true, S::installment_pre_pay_wrong_fee() },
        { "100", "", true, false, S::bill_image_is_uploading() },
    };
    for (const Case &c : cases) {
        // The form starts without a paying account, which is the fault of the first row.
        InstallmentPrepayForm f = form();
        if (c.fromAccount)
            f.fromAccount = account(1, "Bank", std::nullopt);
        f.amountText = QString::fromLatin1(c.amount);
        f.feeText = QString::fromLatin1(c.fee);
        // The last row is complete except for its images: a pending upload holds back the request
        // even when all values are right.
        const auto next = InstallmentPrepayRules::check(f, c.imagesReady, base);
        EXPECT_EQ(next.step, InstallmentPrepayRules::NextStep::Refused) << c.amount << "/" << c.fee;
        EXPECT_EQ(next.message, c.message) << c.amount << "/" << c.fee;
    }
}

// The expense is converted by base divided by target, so a target of zero has no usable rate. It
// is refused before anything is stored in the form.
TEST_F(InstallmentPrepayTest, ZeroTargetIsRefusedAndAnotherAccountDropsConversions)
{
    InstallmentPrepayForm f = form(QStringLiteral("HKD"));
    f.fromAccount = account(1, "Dollar", QStringLiteral("USD"));
    f.amountText = QStringLiteral("100");
    EXPECT_EQ(InstallmentPrepayRules::convertCurrency(f, converted(100, 0, 0, 700), base),
        S::installment_pre_pay_wrong_rate());
    // The refusal leaves no half of a conversion behind, which is why the next check asks again.
    EXPECT_FALSE(f.transferCurrency);
    EXPECT_FALSE(f.spendCurrency);
    EXPECT_EQ(
        InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::AskConversion);

    // With a target of 800 the same answer is accepted: 900 times 700 / 800 is 787.5.
    ASSERT_FALSE(InstallmentPrepayRules::convertCurrency(f, converted(100, 0, 800, 700), base));
    for (const double v : { f.spendCurrency->targetValue, f.spendCurrency->baseValue })
        EXPECT_TRUE(std::isfinite(v));
    // The same account keeps them, another drops both.
    InstallmentPrepayRules::chooseFromAccount(f, account(1, "Dollar", QStringLiteral("USD")));
    EXPECT_TRUE(f.transferCurrency);
    // Both conversions go, although the one for the expense concerns the card, since they came
    // from one answer tied to the old account.
    InstallmentPrepayRules::chooseFromAccount(f, account(3, "Cash", std::nullopt));
    EXPECT_FALSE(f.transferCurrency);
    EXPECT_FALSE(f.spendCurrency);
    EXPECT_EQ(
        InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::AskConversion)
        << "the card's currency still asks";
}

// A currency named on both sides is no reason to ask as long as it is the base one.
TEST_F(InstallmentPrepayTest, BaseCurrencyOnBothSidesNeedsNoConversion)
{
    InstallmentPrepayForm f = form();
    f.fromAccount = account(1, "Bank", QStringLiteral("CNY"));
    // More than the 900 still owed, so the two bills can be told apart by their amounts.
    f.amountText = QStringLiteral("950");
    f.feeText = QStringLiteral("");
    ASSERT_EQ(InstallmentPrepayRules::check(f, true, base).step, InstallmentPrepayRules::NextStep::Preview);
    const QList<Bill> bills = InstallmentPrepayRules::previewBills(f, QStringLiteral("u1"), {});
    EXPECT_EQ(bills[0].money, 900) << "the expense is the remaining principal";
    // Without a conversion the expense carries no currency data at all, not a one-to-one record.
    EXPECT_FALSE(bills[0].extra->curr);
    EXPECT_EQ(bills[1].money, 950);
    // An empty fee text is read as zero and not refused.
    EXPECT_EQ(bills[1].extra->transfee, 0);
    // The repayment also keeps the names of both accounts, payer first and card second.
    EXPECT_EQ(bills[1].fromact, QStringLiteral("Bank"));
    EXPECT_EQ(bills[1].targetact, QStringLiteral("Card"));
}
} // namespace
