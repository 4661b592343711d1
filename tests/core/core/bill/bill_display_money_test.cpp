/*
 * Checks what getDisplayMoney() derives from a bill: its total, what is really left of it, the
 * notes on fees, refunds and reimbursements, and the currency conversion line. The helpers bill(),
 * amounts() and curr() build the input in place, so each table row holds a bill next to what is
 * expected of it. One loop runs every row, once without and once with the real-amount line. The
 * results depend on the loaded texts and on SessionContext, so the fixture sets both, and the loop
 * sets the multi-currency switch before it asks.
 */
#include "core/bill/bill_display_money.h"

#include "common/records/bill.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/session/session_context.h"
#include "generated/l10n/s_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class BillDisplayMoneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created before S::load() changes the texts and dropped only in TearDown, so that the
        // whole test runs within its lifetime.
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        SessionContext::instance().setMultiCurrency(false);
    }
    void TearDown() override
    {
        SessionContext::instance().setMultiCurrency(false);
        _texts.reset();
    }

private:
    std::unique_ptr<TextStateGuard> _texts;
};

Bill bill(int type, double money, const std::function<void(BillExtra &)> &extra = {})
{
    Bill b;
    b.id = 1;
    b.type = type;
    b.money = money;
    // Without a callback the bill has no extra at all, which is not the same as an extra with
    // default fields; the plain rows test that path.
    if (extra) {
        BillExtra e;
        extra(e);
        b.extra = e;
    }
    return b;
}

IdAmounts amounts(std::initializer_list<double> values)
{
    IdAmounts a;
    // Each amount gets an id of its own, so that two in one list stay separate entries.
    qint64 id = 100;
    for (double v : values)
        a.set(id++, v);
    return a;
}

CurrencyExtra curr(const char *src, double sv, const char *base, double bv, const char *target, double tv)
{
    CurrencyExtra c;
    if (src)
        c.srcSymbol = QString::fromLatin1(src);
    if (base)
        c.baseSymbol = QString::fromLatin1(base);
    if (target)
        c.targetSymbol = QString::fromLatin1(target);
    c.srcValue = sv;
    c.baseValue = bv;
    c.targetValue = tv;
    return c;
}

struct MoneyCase {
    const char *name;
    Bill bill;
    bool multiCurrency;
    double total;
    const char *totalStr;
    int moneyType;
    double real;
    const char *realStr;
    const char *plainStr;
    const char *hint; // nullptr: no conversion line
    QStringList extras;
    const char *realLine; // what withReal appends; nullptr: nothing
};

TEST_F(BillDisplayMoneyTest, EachBillShowsItsAmountsNotesAndConversion)
{
    // Copying an initializer_list copies no numbers, only a view of an array that lives until the
    // end of the full expression. That is enough here, because bill() calls the function at once;
    // storing the returned function for later would leave it reading a dead array.
    const auto refunded
        = [](std::initializer_list<double> v) { return [v](BillExtra &e) { e.rfds = amounts(v); }; };
    const auto reimbursed
        = [](std::initializer_list<double> v) { return [v](BillExtra &e) { e.bxs = amounts(v); }; };
    // The total adds the size of transfee whatever its sign: a coupon of -10 on 90 gives 100, a
    // fee of 1.5 on 20 gives 21.5. Refunds and reimbursements leave the total alone and lower the
    // real amount; past zero the bill turns into income, as 50 - 80 = -30 shows +30.00 with type
    // 1. With a currency record the source value is shown, so a stored 72 appears as $10.00, and
    // an expense's conversion line gives the base value, or the target when base equals source.
    const MoneyCase cases[] = {
        { "plain expense", bill(0, 50), false, 50, "-50.00", 0, 50, "-50.00", "50.00", nullptr, {}, nullptr },
        { "plain income", bill(1, 8.5), false, 8.5, "+8.50", 1, 8.5, "+8.50", "8.50", nullptr, {}, nullptr },
        { "coupon", bill(0, 90, [](BillExtra &e) { e.transfee = -10; }), false, 100, "-100.00", 0, 90,
            "-90.00", "90.00", nullptr, { "Coupon 10.00" }, "Actual Expense 90.00" },
        { "fee on an expense", bill(0, 20, [](BillExtra &e) { e.transfee = 1.5; }), false, 21.5, "-21.50", 0,
            20, "-20.00", "20.00", nullptr, { "Fee 1.50" }, "Actual Expense 20.00" },
        { "fully refunded", bill(0, 50, refunded({ 20, 30 })), false, 50, "-50.00", 0, 0, "0.00", "0.00",
            nullptr, { "Fully refunded" }, "Actual Expense 0.00" },
        { "refunded more than spent", bill(0, 50, refunded({ 80 })), false, 50, "-50.00", 1, 30, "+30.00",
            "30.00", nullptr, { "Refunded 80.00" }, "Actual income 30.00" },
        { "partly refunded", bill(0, 50, refunded({ 12.3 })), false, 50, "-50.00", 0, 37.7, "-37.70", "37.70",
            nullptr, { "Refunded 12.30" }, "Actual Expense 37.70" },
        { "partly reimbursed", bill(5, 100, reimbursed({ 40 })), false, 100, "100.00", 0, 60, "-60.00",
            "60.00", nullptr, { "Reimbursed 40.00/100.00" }, "Actual Expense 60.00" },
        { "fully reimbursed", bill(5, 100, reimbursed({ 60, 40 })), false, 100, "100.00", 5, 0, "0.00",
            "0.00", nullptr, { "Fully Reimbursed" }, "Actual Expense 0.00" },
        { "reimbursed more", bill(5, 100, reimbursed({ 120 })), false, 100, "100.00", 1, 20, "+20.00",
            "20.00", nullptr, { "Reimbursed 120.00/100.00" }, "Actual income 20.00" },
        { "old whole reimbursement", bill(5, 70, [](BillExtra &e) { e.baoxiaoed = 1; }), false, 70, "70.00",
            5, 0, "0.00", "0.00", nullptr, { "Fully Reimbursed" }, "Actual Expense 0.00" },
        { "refunded and reimbursed past the amount",
            bill(5, 100,
                [](BillExtra &e) {
                    // Both kinds count together: 100 - 30 - 80 = -10, so the bill ends as an
                    // income of 10.
                    e.rfds = amounts({ 30 });
                    e.bxs = amounts({ 80 });
                }),
            false, 100, "100.00", 1, 10, "+10.00", "10.00", nullptr,
            { "Refunded 30.00", "Reimbursed 80.00/100.00" }, "Actual income 10.00" },
        { "transfer with a fee", bill(2, 100, [](BillExtra &e) { e.transfee = 2; }), false, 102, "102.00", 2,
            102, "102.00", "100.00", nullptr, { "Fee 2.00" }, "Actual transfer in 100.00" },
        { "repayment with a coupon", bill(3, 100, [](BillExtra &e) { e.transfee = -3; }), false, 103,
            "103.00", 3, 103, "103.00", "100.00", nullptr, { "Coupon 3.00" }, "Actual transfer out 100.00" },
        { "debt act with a fee has an empty label", bill(9, 10, [](BillExtra &e) { e.transfee = 1; }), false,
            11, "11.00", 9, 10, "10.00", "10.00", nullptr, { "Fee 1.00" }, " 10.00" },
        { "base currency sign", bill(0, 12), true, 12, "-¥12.00", 0, 12, "-¥12.00", "¥12.00", nullptr, {},
            nullptr },
        { "foreign expense with its base value",
            bill(0, 72, [](BillExtra &e) { e.curr = curr("USD", 10, "CNY", 72, "CNY", 72); }), true, 10,
            "-$10.00", 0, 10, "-$10.00", "$10.00", "≈-¥72.00", {}, nullptr },
        { "base equal to source shows the target",
            bill(0, 10, [](BillExtra &e) { e.curr = curr("CNY", 10, "CNY", 10, "USD", 1.4); }), true, 10,
            "-¥10.00", 0, 10, "-¥10.00", "¥10.00", "=-$1.40", {}, nullptr },
        { "transfer with base equal to source shows no line",
            bill(2, 10, [](BillExtra &e) { e.curr = curr("CNY", 10, "CNY", 10, "USD", 1.4); }), true, 10,
            "¥10.00", 2, 10, "¥10.00", "¥10.00", nullptr, {}, nullptr },
        { "transfer between currencies keeps its converted real amount",
            bill(2, 9,
                [](BillExtra &e) {
                    // The fee counts in the source currency: 9 + 1 = 10 matches the source value.
                    // The real amount stays at 9 dollars, while the conversion line keeps the
                    // whole base value, 64.8.
                    e.transfee = 1;
                    e.curr = curr("USD", 10, "CNY", 64.8, "CNY", 64.8);
                }),
            true, 10, "$10.00", 2, 9, "$9.00", "$9.00", "≈¥64.80", { "Fee $1.00" },
            "Actual transfer in $9.00" },
        { "no base value and no target: no line",
            bill(0, 10, [](BillExtra &e) { e.curr = curr("USD", 10, nullptr, 0, "USD", 0); }), true, 10,
            "-$10.00", 0, 10, "-$10.00", "$10.00", nullptr, {}, nullptr },
        { "currency record while multi-currency is off",
            bill(0, 72, [](BillExtra &e) { e.curr = curr("USD", 10, "CNY", 72, "CNY", 72); }), false, 10,
            "-10.00", 0, 10, "-10.00", "10.00", "≈-72.00", {}, nullptr },
    };
    for (const MoneyCase &c : cases) {
        SCOPED_TRACE(c.name);
        SessionContext::instance().setMultiCurrency(c.multiCurrency);
        const BillMoneyItems m = BillDataHelper::getDisplayMoney(c.bill);
        EXPECT_DOUBLE_EQ(m.totalMoney, c.total);
        EXPECT_EQ(m.totalMoneyStr, QString::fromUtf8(c.totalStr));
        EXPECT_EQ(m.moneyType, c.moneyType);
        EXPECT_DOUBLE_EQ(m.realMoney, c.real);
        EXPECT_EQ(m.realMoneyStr, QString::fromUtf8(c.realStr));
        EXPECT_EQ(m.realMoneyPlainStr, QString::fromUtf8(c.plainStr));
        // The hint is dereferenced for the message only when the check fails, which is just when
        // it has a value.
        if (c.hint)
            EXPECT_EQ(m.currencyHint, QString::fromUtf8(c.hint));
        else
            EXPECT_FALSE(m.currencyHint.has_value()) << m.currencyHint->toStdString();
        EXPECT_EQ(m.extraTexts, c.extras);

        // With the flag set, the notes must be the same and in the same order, with at most one
        // line added at the end.
        QStringList withReal = c.extras;
        if (c.realLine)
            withReal << QString::fromUtf8(c.realLine);
        EXPECT_EQ(BillDataHelper::getDisplayMoney(c.bill, true).extraTexts, withReal);
    }
}

} // namespace
