/*
 * Exercises the set of amounts behind a bill in a foreign currency: the source amount with its fee
 * or coupon, the target amount in the account's currency and the base amount. Values are built
 * from accounts or from a bill, needConvert tells whether a conversion is still missing, the
 * change handlers keep the amounts in proportion, and getCurrencyExtra reduces the result to what
 * is stored. An amount of 0 means not converted yet, and the base currency is shared state that
 * one test changes midway.
 */
#include "bean/currency_values.h"

#include "record_env.h"

#include <gtest/gtest.h>

namespace {

// The expectations rely on CNY being the base currency until a test calls setBase.
class CurrencyValuesTest : public RecordEnv { };

const AccountRef kCny { 1, "Card", "CNY" };
const AccountRef kUsd { 2, "Wallet", "USD" };
const AccountRef kHkdA { 3, "A", "HKD" };
const AccountRef kHkdB { 4, "B", "HKD" };
const AccountRef kNoCurrency { 5, "Cash", std::nullopt };

// Takes symbol and amount in pairs for source, target and base. A positive fee is a fee, a
// negative one a coupon.
CurrencyValues values(std::optional<QString> src, double sv, std::optional<QString> target, double tv,
    std::optional<QString> base, double bv, double fee = 0)
{
    CurrencyValues v;
    v.srcSymbol = src;
    v.srcValue = sv;
    v.targetSymbol = target;
    v.targetValue = tv;
    v.baseSymbol = base;
    v.baseValue = bv;
    v.srcFeeOrCoupon = fee;
    return v;
}

TEST_F(CurrencyValuesTest, Builders)
{
    // The last two arguments are fee and coupon; both end up in one signed field, so a coupon of 3
    // becomes -3.
    const CurrencyValues t = CurrencyValues::fromTransfer(kUsd, kNoCurrency, 100, 0, 3);
    EXPECT_EQ(t.srcFeeOrCoupon, -3);
    EXPECT_EQ(t.srcSymbol, "USD");
    EXPECT_EQ(t.targetSymbol, "CNY") << "an account without currency is in the base currency";
    EXPECT_EQ(t.baseSymbol, "CNY");
    EXPECT_EQ(t.srcValue, 100);
    EXPECT_EQ(t.targetValue, 0);
    EXPECT_EQ(CurrencyValues::fromTransfer(kUsd, kCny, 1, 2, 3).srcFeeOrCoupon, 2)
        << "a fee wins over a coupon";
    EXPECT_EQ(CurrencyValues::fromTransfer(kUsd, kCny, 1, 0, 0).srcFeeOrCoupon, 0);

    // Without an account the target falls back to the base currency, but a missing source symbol
    // stays missing.
    const CurrencyValues n = CurrencyValues::fromNonTransfer(std::nullopt, nullptr, 5, 0, 0);
    EXPECT_FALSE(n.srcSymbol);
    EXPECT_EQ(n.targetSymbol, "CNY");
    EXPECT_EQ(CurrencyValues::fromNonTransfer(QString("EUR"), &kUsd, 5, 0, 0).targetSymbol, "USD");

    EXPECT_EQ(n.toString(),
        "srcSymbol=null;srcValue=5.0;srcFeeOrCoupon=0.0;targetSymbol=CNY;targetValue=0.0;"
        "baseSymbol=CNY;baseValue=0.0");
}

TEST_F(CurrencyValuesTest, FromBillCopyAndExtra)
{
    Bill plain;
    EXPECT_FALSE(CurrencyValues::fromBill(plain));
    Bill b;
    // The fee is kept on the bill and not in the extra, so fromBill has to merge the two; a bill
    // without an extra gives no values at all.
    b.setFeeOrCoupon(-10);
    CurrencyExtra c;
    c.srcSymbol = "USD";
    c.srcValue = 100;
    c.targetSymbol = "CNY";
    c.targetValue = 648;
    b.setCurrencyExtra(c);
    const auto v = CurrencyValues::fromBill(b);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->srcFeeOrCoupon, -10);
    // The cast limits the comparison to the stored part, leaving out the fee and the edit flags.
    EXPECT_EQ(static_cast<const CurrencyExtra &>(*v), c);
    EXPECT_TRUE(v->srcEditable && v->feeEditable);
    EXPECT_EQ(CurrencyValues::copy(&*v), *v);
    EXPECT_FALSE(CurrencyValues::copy(nullptr));
    EXPECT_EQ(CurrencyValues::toCurrencyExtra(&*v), c);
    EXPECT_FALSE(CurrencyValues::toCurrencyExtra(nullptr));
}

TEST_F(CurrencyValuesTest, NeedConvert)
{
    const auto usdToCny = values("USD", 100, "CNY", 648, "CNY", 0);
    const auto usdOnly = values("USD", 100, "CNY", 0, "CNY", 0);
    const auto cny = values("CNY", 100, "CNY", 0, "CNY", 0);
    const auto hkd = values("HKD", 100, "HKD", 0, "CNY", 0);
    // Types 2 and 3 are transfers here. Outside transfers no conversion is needed if the source is
    // in the account's currency or a target amount in that currency exists, and without an account
    // the base currency takes its place. A transfer without values passes only if both accounts
    // are in the base currency, and one lacking an account always needs converting.
    struct Case {
        const char *what;
        int type;
        const AccountRef *account, *target;
        std::optional<CurrencyValues> v;
        bool expected;
    } cases[] = {
        { "expense in base on base account", 0, &kCny, nullptr, cny, false },
        { "no values, base account", 0, &kCny, nullptr, std::nullopt, false },
        { "no values, USD account", 0, &kUsd, nullptr, std::nullopt, true },
        { "USD on CNY account, no target yet", 0, &kCny, nullptr, usdOnly, true },
        { "USD on CNY account, both amounts", 0, &kCny, nullptr, usdToCny, false },
        { "USD on HKD account", 0, &kHkdA, nullptr, usdToCny, true },
        { "no account, no values", 0, nullptr, nullptr, std::nullopt, false },
        { "no account, base source", 0, nullptr, nullptr, cny, false },
        { "no account, converted to base", 0, nullptr, nullptr, usdToCny, false },
        { "no account, not converted", 0, nullptr, nullptr, usdOnly, true },
        { "HKD transfer, fitting values", 2, &kHkdA, &kHkdB, hkd, false },
        { "HKD transfer, no values", 2, &kHkdA, &kHkdB, std::nullopt, true },
        { "base transfer, no values", 2, &kCny, &kNoCurrency, std::nullopt, false },
        { "base to USD transfer, no values", 3, &kCny, &kUsd, std::nullopt, true },
        { "transfer, values not fitting", 2, &kHkdA, &kCny, hkd, true },
        { "transfer missing an account", 2, &kHkdA, nullptr, hkd, true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CurrencyValues::needConvert(c.type, c.account, c.target, c.v ? &*c.v : nullptr), c.expected)
            << c.what;
}

TEST_F(CurrencyValuesTest, ExtraToStore)
{
    // Nothing is stored when there are no values, when the source has no symbol or when everything
    // is in the base currency.
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, &kCny, nullptr, "CNY"));
    const auto cny = values("CNY", 100, "CNY", 0, "CNY", 0);
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, &kCny, &cny, "CNY"));
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, nullptr, &cny, "CNY"));
    const auto none = values(std::nullopt, 100, "CNY", 0, "CNY", 0);
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, nullptr, &none, "CNY"));

    const auto usd = values("USD", 100, "CNY", 648, "CNY", 0);
    const auto e = CurrencyValues::getCurrencyExtra(0, &kCny, &usd, "CNY");
    ASSERT_TRUE(e);
    // A zero amount drops its symbol too, hence the null bs although CNY was passed in.
    EXPECT_EQ(e->toJson().dump(), R"({"ss":"USD","sv":100.0,"ts":"CNY","tv":648.0,"bs":null,"bv":0.0})");

    // The target of 99 is deliberately off: it must be replaced by 100 - 5 = 95, while the base
    // amount is kept as given.
    const auto hkdWithTarget = values("HKD", 100, "HKD", 99, "CNY", 90, 5);
    const auto t = CurrencyValues::getCurrencyExtra(2, &kHkdA, &hkdWithTarget, "CNY");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->targetValue, 95) << "within one currency the target is the source less the fee";
    EXPECT_EQ(t->baseValue, 90);

    // With a target of 0 the fee is not applied, so the target stays 0 instead of becoming 95.
    const auto hkdNoTarget = values("HKD", 100, "HKD", 0, "CNY", 0, 5);
    const auto n = CurrencyValues::getCurrencyExtra(2, &kHkdA, &hkdNoTarget, "CNY");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->toJson().dump(), R"({"ss":"HKD","sv":100.0,"ts":null,"tv":0.0,"bs":null,"bv":0.0})");
}

TEST_F(CurrencyValuesTest, RescalingOnAmountAndFee)
{
    auto v = values("USD", 100, "CNY", 648, std::nullopt, 0, -10);
    // The rate comes from the old amounts after deduction: the coupon of 10 leaves 90 for 648,
    // which is 7.2. It is then applied to 200 - 10.
    EXPECT_TRUE(CurrencyValues::onSrcValueChange(&v, 0, 200));
    EXPECT_EQ(v.targetValue, 1368); // 190 x (648 / 90)
    EXPECT_EQ(v.srcValue, 200);

    auto f = values("USD", 100, "CNY", 648, std::nullopt, 0, -10);
    // Swapping the coupon for a fee removes the deduction, so the full 100 is converted at 7.2.
    EXPECT_TRUE(CurrencyValues::onFeeOrCouponChange(&f, 0, 10));
    EXPECT_EQ(f.targetValue, 720) << "a fee deducts nothing outside transfers";
    EXPECT_EQ(f.srcFeeOrCoupon, 10);

    // In a transfer the fee does deduct. 950 for 95 is a rate of 10, so a fee of 10 leaves 90 and
    // gives 900; the base amount is rescaled in the same way, from 95 to 90.
    auto t = values("CNY", 100, "USD", 950, "CNY", 95, 5);
    EXPECT_TRUE(CurrencyValues::onFeeOrCouponChange(&t, 2, 10));
    EXPECT_EQ(t.targetValue, 900);
    EXPECT_EQ(t.baseValue, 90);

    auto same = t;
    // Setting the fee that is already there reports no change and touches nothing.
    EXPECT_FALSE(CurrencyValues::onFeeOrCouponChange(&same, 2, 10));
    EXPECT_EQ(same, t);
    // A different coupon that deducts nothing on a transfer still changes the stored value.
    CurrencyValues::onFeeOrCouponChange(&same, 2, -3);
    EXPECT_EQ(same.srcFeeOrCoupon, -3);

    auto refused = values("USD", 100, "CNY", 648, std::nullopt, 0);
    // A new amount of 0 is refused outright, and the old 100 stays.
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(&refused, 0, 0));
    EXPECT_EQ(refused.srcValue, 100);
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(nullptr, 0, 5));
    EXPECT_FALSE(CurrencyValues::onFeeOrCouponChange(nullptr, 0, 5));

    auto noSymbols = values("USD", 100, std::nullopt, 648, std::nullopt, 5);
    // False does not mean that nothing was stored: without target and base symbols the new source
    // amount is taken over, but nothing is rescaled.
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(&noSymbols, 0, 50));
    EXPECT_EQ(noSymbols.srcValue, 50);
    EXPECT_EQ(noSymbols.targetValue, 648);
}

TEST_F(CurrencyValuesTest, NewSourceAccount)
{
    auto v = values("USD", 100, "CNY", 648, "CNY", 640);
    // An account in the same currency as the source leaves the converted amounts alone.
    EXPECT_FALSE(CurrencyValues::onSrcAssetChange(&kUsd, &v));
    EXPECT_EQ(v.targetValue, 648);
    // Changed between the two calls to show that the base symbol is read afresh when the source
    // account changes, while the converted target is discarded.
    setBase(QStringLiteral("HKD"));
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(&kCny, &v));
    EXPECT_EQ(v.srcSymbol, "CNY");
    EXPECT_FALSE(v.targetSymbol);
    EXPECT_EQ(v.targetValue, 0);
    EXPECT_EQ(v.baseSymbol, "HKD");
    EXPECT_EQ(v.baseValue, 640) << "the base amount keeps its number";
    // Removing the account counts as a change and clears the source symbol.
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(nullptr, &v));
    EXPECT_FALSE(v.srcSymbol);
    EXPECT_FALSE(CurrencyValues::onSrcAssetChange(&kCny, nullptr));
}

} // namespace
