/*
 * Checks the arithmetic and the rules behind the currency conversion form. A logic object gets a
 * bill type, an optional account and the stored values; prices come from currency rows through
 * applyConversion or from typed edits, and confirm returns either the final values or a message.
 * The rate is the source price divided by the target price, and the base amount uses the source
 * price divided by the base price. Fees are positive and coupons negative in one shared field, and
 * the type decides which of them is taken off.
 */
#include "currency/currency_convert_logic.h"

#include "core/session/session_context.h"
#include "currency_fixture.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

namespace {

std::optional<Currency> priced(const char *code, double baseprice)
{
    return CurrencyFixture::row(code, baseprice);
}

AccountRef account(const char *currency)
{
    AccountRef a;
    a.id = 7;
    a.currency = QString::fromLatin1(currency);
    return a;
}

CurrencyValues values(const char *src, double srcValue, double feeOrCoupon = 0)
{
    // Target and base value are left at their defaults, which is what makes needsAutoConvert true
    // in the conversion tests.
    CurrencyValues v;
    v.srcSymbol = QString::fromLatin1(src);
    v.baseSymbol = QStringLiteral("CNY");
    v.srcValue = srcValue;
    v.srcFeeOrCoupon = feeOrCoupon;
    return v;
}

class CurrencyConvertLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DVMoneyFormatter::initFromNative(); // the start-up step that fixes "." and ","
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
    }
};

// Automatic conversion from stored prices, then confirmation: the target and
// base amounts to the cent.
TEST_F(CurrencyConvertLogicTest, ConversionsToTheCent)
{
    struct Case {
        const char *what;
        int type;
        std::optional<AccountRef> account;
        const char *src;
        double amount;
        double feeOrCoupon;
        double srcPrice, targetPrice, basePrice;
        QString price; // as written into the field
        QString target;
        double baseValue;
    };
    // In the case with another scale the rate is 0.14 / 0.00096, so 12.34 USD gives 1799.58 JPY,
    // and 12.34 * 0.14 / 0.02 gives 86.38 for the base. A fee counts only on a transfer, (100 - 5)
    // * 7 = 665, and a coupon only on an expense, (100 - 10) * 0.5 = 45; the other pairings use
    // the full 100.
    const Case cases[] = {
        { "foreign to base", 0, std::nullopt, "USD", 100, 0, 7.1234, 1, 1, "7.12340000", "712.34", 712.34 },
        { "base to foreign account", 0, account("USD"), "CNY", 100, 0, 1, 7.1234, 1, "0.14038240", "14.04",
            100 },
        { "foreign to foreign account", 0, account("EUR"), "USD", 50, 0, 7, 8, 1, "0.87500000", "43.75",
            350 },
        { "foreign to foreign, other scale", 0, account("JPY"), "USD", 12.34, 0, 0.14, 0.00096, 0.02,
            "145.83333333", "1799.58", 86.38 },
        { "rate 1e-6", 0, std::nullopt, "VND", 123456789.5, 0, 1e-6, 1, 1, "0.00000100", "123.46", 123.46 },
        { "rate 1e6", 0, std::nullopt, "BTC", 0.05, 0, 1e6, 1, 1, "1000000.00000000", "50000.00", 50000 },
        { "rate 1e6 into a foreign account", 0, account("USD"), "CNY", 3, 0, 1, 1e-6, 1, "1000000.00000000",
            "3000000.00", 3 },
        { "transfer fee taken off", 2, account("CNY"), "USD", 100, 5, 7, 1, 1, "7.00000000", "665.00", 665 },
        { "coupon on an expense taken off", 0, std::nullopt, "USD", 100, -10, 0.5, 1, 1, "0.50000000",
            "45.00", 45 },
        { "coupon on a transfer kept", 2, account("CNY"), "USD", 100, -10, 2, 1, 1, "2.00000000", "200.00",
            200 },
        { "fee on an expense kept", 0, std::nullopt, "USD", 100, 10, 2, 1, 1, "2.00000000", "200.00", 200 },
    };
    for (const Case &c : cases) {
        CurrencyValues v = values(c.src, c.amount, c.feeOrCoupon);
        // A transfer of type 2 takes its target currency from the values and not from the account,
        // so the symbol has to be filled in before the logic is built.
        if (CurrencyValues::isTransferType(c.type))
            v.targetSymbol = QStringLiteral("CNY");
        CurrencyConvertLogic logic(c.type, c.account, v);
        ASSERT_TRUE(logic.needsAutoConvert()) << c.what;
        // The target row is made from the symbol the logic chose. The bytes behind constData() are
        // a temporary that lives until this statement ends, so the pointer stays valid for the
        // call.
        const auto failed = logic.applyConversion(priced(c.src, c.srcPrice),
            priced(logic.targetSymbol().toLatin1().constData(), c.targetPrice), priced("CNY", c.basePrice));
        ASSERT_FALSE(failed) << c.what << ": " << failed->toStdString();
        EXPECT_EQ(logic.priceText(), c.price) << c.what;
        EXPECT_EQ(logic.targetText(), c.target) << c.what;
        const auto done = logic.confirm();
        ASSERT_TRUE(done.values) << c.what << ": " << done.message.toStdString();
        // Confirmed amounts are rounded to the cent like the field, so 123456789.5 VND at 0.000001
        // gives 123.46 and not 123.4567895.
        EXPECT_DOUBLE_EQ(done.values->baseValue, c.baseValue) << c.what;
        EXPECT_DOUBLE_EQ(done.values->targetValue, c.target.toDouble()) << c.what;
    }
}

TEST_F(CurrencyConvertLogicTest, MissingOrZeroPriceIsRefusedWithAMessage)
{
    struct Case {
        const char *what;
        std::optional<Currency> src, target;
        QString message;
    };
    // A missing row and a price of 0 get different messages. Zero is refused on both sides, though
    // only a zero target price would divide by zero.
    const Case cases[] = {
        { "no source row", std::nullopt, priced("CNY", 1), QStringLiteral("汇率加载失败") },
        { "no target row", priced("USD", 7), std::nullopt, QStringLiteral("汇率加载失败") },
        { "target priced 0", priced("USD", 7), priced("CNY", 0), S::currency_rate_unusable() },
        { "source priced 0", priced("USD", 0), priced("CNY", 1), S::currency_rate_unusable() },
    };
    for (const Case &c : cases) {
        CurrencyConvertLogic logic(0, std::nullopt, values("USD", 100));
        EXPECT_EQ(logic.applyConversion(c.src, c.target, priced("CNY", 1)), c.message) << c.what;
        EXPECT_EQ(logic.priceText(), QString()) << c.what;
        EXPECT_EQ(logic.targetText(), QString()) << c.what;
    }

    // A rate typed by hand still needs the base price for the base amount.
    CurrencyConvertLogic logic(0, account("EUR"), values("USD", 100));
    // The base price plays no part in the target, 100 * 7 / 8 = 87.50, so the field is filled and
    // only confirm refuses.
    logic.applyConversion(priced("USD", 7), priced("EUR", 8), priced("CNY", 0));
    ASSERT_EQ(logic.targetText(), QStringLiteral("87.50"));
    const auto refused = logic.confirm();
    EXPECT_FALSE(refused.values);
    EXPECT_EQ(refused.message, S::currency_rate_unusable());

    // Source in the base currency: the rate to the base is 1 without any row.
    CurrencyConvertLogic fromBase(0, account("EUR"), values("CNY", 100));
    fromBase.editPrice(QStringLiteral("0.125"));
    const auto ok = fromBase.confirm();
    ASSERT_TRUE(ok.values);
    EXPECT_DOUBLE_EQ(ok.values->baseValue, 100);
}

TEST_F(CurrencyConvertLogicTest, EditsKeepTheFieldsInStep)
{
    CurrencyConvertLogic logic(0, std::nullopt, values("USD", 0));
    logic.editPrice(QStringLiteral("3"));
    EXPECT_EQ(logic.targetText(), QStringLiteral("0.00"));
    EXPECT_EQ(logic.formula(), QString());

    logic.editSource(QStringLiteral("100"));
    EXPECT_EQ(logic.targetText(), QStringLiteral("300.00"));
    EXPECT_EQ(logic.formula(), QStringLiteral("≈100*3"));

    // Editing the target works backwards: 700 / 100 gives the price. The typed text stays 700 and
    // is not reformatted to 700.00.
    logic.editTarget(QStringLiteral("700"));
    EXPECT_EQ(logic.priceText(), QStringLiteral("7.00000000"));
    EXPECT_EQ(logic.targetText(), QStringLiteral("700"));
    EXPECT_EQ(logic.formula(), QStringLiteral("≈100*7.00000000"));

    // A target edit with no source leaves the price alone.
    logic.editSource(QString());
    // Working backwards would divide by an empty source here, so the price keeps its last value.
    logic.editTarget(QStringLiteral("5"));
    EXPECT_EQ(logic.priceText(), QStringLiteral("7.00000000"));
    EXPECT_EQ(logic.formula(), QString());

    CurrencyConvertLogic transfer(2, account("CNY"), values("USD", 100, 5));
    transfer.editPrice(QStringLiteral("7"));
    EXPECT_EQ(transfer.targetText(), QStringLiteral("665.00"));
    EXPECT_EQ(transfer.formula(), QStringLiteral("≈(100.00-5.00)*7"));
    // Spaces around the fee are ignored. A fee above the amount gives (100 - 200) * 7 = -700 while
    // editing; the refusal comes only at confirm.
    transfer.editFee(QStringLiteral(" 200 "));
    EXPECT_EQ(transfer.targetText(), QStringLiteral("-700.00"));
}

TEST_F(CurrencyConvertLogicTest, FirstPriceComesFromTheStoredValues)
{
    CurrencyValues stored = values("USD", 100);
    stored.targetValue = 710;
    // The price is worked out from the stored target, 710 / 100. With no target it falls back to
    // the stored base value, 650 / 100, and with neither an automatic conversion is needed.
    CurrencyConvertLogic fromTarget(0, std::nullopt, stored);
    EXPECT_FALSE(fromTarget.needsAutoConvert());
    EXPECT_EQ(fromTarget.priceText(), QStringLiteral("7.10000000"));
    EXPECT_EQ(fromTarget.targetText(), QStringLiteral("710.00"));
    EXPECT_EQ(fromTarget.formula(), QString());

    stored.targetValue = 0;
    stored.baseValue = 650;
    EXPECT_EQ(CurrencyConvertLogic(0, std::nullopt, stored).priceText(), QStringLiteral("6.50000000"));

    stored.baseValue = 0;
    EXPECT_TRUE(CurrencyConvertLogic(0, std::nullopt, stored).needsAutoConvert());
}

TEST_F(CurrencyConvertLogicTest, ConfirmationChecksAmountsAndFees)
{
    struct Case {
        const char *what;
        int type;
        double feeOrCoupon;
        QString source, fee, target;
        QString message; // empty: accepted
        double storedFee;
    };
    // The sign of the stored fee or coupon decides which message and which sign apply, while the
    // field is typed without a sign: 6 is stored as 6 for a fee and as -6 for a coupon.
    const Case cases[] = {
        { "no amount", 0, 0, "", "", "10", QStringLiteral("请输入转换金额"), 0 },
        { "no target", 0, 0, "10", "", "0", QStringLiteral("请输入转换金额"), 0 },
        { "fee above the amount", 2, 5, "100", "120", "700", S::bill_fee_can_not_than_total_money(), 0 },
        { "coupon above the amount", 0, -5, "100", "120", "700", S::bill_coupon_can_not_than_total_money(),
            0 },
        { "fee kept", 2, 5, "100", "6", "658", QString(), 6 },
        { "coupon stored negative", 0, -5, "100", "6", "658", QString(), -6 },
        { "neither", 0, 0, "100", "", "700", QString(), 0 },
    };
    for (const Case &c : cases) {
        CurrencyValues v = values("CNY", 0, c.feeOrCoupon);
        v.targetSymbol = QStringLiteral("CNY");
        CurrencyConvertLogic logic(c.type, account("CNY"), v);
        logic.editSource(c.source);
        logic.editFee(c.fee);
        // The target goes in last, because edits of the source and the fee work it out again from
        // the price and would overwrite it.
        logic.editTarget(c.target);
        const auto done = logic.confirm();
        EXPECT_EQ(done.message, c.message) << c.what;
        EXPECT_EQ(bool(done.values), c.message.isEmpty()) << c.what;
        if (done.values) {
            EXPECT_DOUBLE_EQ(done.values->srcFeeOrCoupon, c.storedFee) << c.what;
        }
    }
}

TEST_F(CurrencyConvertLogicTest, LabelsAndTargetCurrencyByType)
{
    struct Case {
        int type;
        std::optional<AccountRef> account;
        const char *src;
        QString title, hint, target;
        bool changeable;
    };
    // Only type 2 uses the target symbol from the values here. The other types take the account's
    // currency, or the base currency when there is no account or, as in the USD to USD case, the
    // account already has the source currency.
    const Case cases[] = {
        { 2, account("USD"), "EUR", S::currency_target_money(), QString(), "GBP", false },
        { 20, account("USD"), "EUR", S::currency_target_money(), S::currency_refund_money_hint(), "USD",
            false },
        { 21, std::nullopt, "EUR", S::currency_base(), S::currency_convert_to_base(), "CNY", false },
        { 21, account("USD"), "EUR", S::currency_target_money(),
            S::currency_ed_baoxiao_money_hint_with_asset(), "USD", false },
        { 0, account("USD"), "EUR", S::currency_out_money(), S::currency_out_money_hint(), "USD", true },
        { 0, account("USD"), "USD", S::currency_base(), S::currency_convert_to_base(), "CNY", true },
        { 1, std::nullopt, "EUR", S::currency_base(), S::currency_convert_to_base(), "CNY", true },
    };
    for (const Case &c : cases) {
        CurrencyValues v = values(c.src, 10);
        // GBP matches neither the account nor the base, so it can only show up where the values
        // are used.
        v.targetSymbol = QStringLiteral("GBP");
        const CurrencyConvertLogic logic(c.type, c.account, v);
        EXPECT_EQ(logic.targetTitle(), c.title) << c.type;
        EXPECT_EQ(logic.targetHint(), c.hint) << c.type;
        EXPECT_EQ(logic.targetSymbol(), c.target) << c.type;
        EXPECT_EQ(logic.sourceCurrencyChangeable(), c.changeable) << c.type;
    }
}

} // namespace
