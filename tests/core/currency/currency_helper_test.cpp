/*
 * Checks which currency sign or code is shown for a currency, an account and a bill. The answers
 * depend on two values in the SessionContext singleton, the multi-currency switch and the base
 * currency, so each test sets both through setUp before calling the static helpers.
 */
#include "currency/currency_helper.h"

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/session/session_context.h"

#include <gtest/gtest.h>

namespace {

class CurrencyHelperTest : public ::testing::Test {
protected:
    // Not the framework's SetUp: the lower-case name means it runs only when a test calls it. The
    // values stay in the singleton until they are set again.
    void setUp(bool multi, const char *base)
    {
        SessionContext::instance().setMultiCurrency(multi);
        SessionContext::instance().setBaseCurrency(QString::fromLatin1(base));
    }
};

TEST_F(CurrencyHelperTest, SingleCurrencyModeShowsNoSigns)
{
    setUp(false, "CNY");
    EXPECT_EQ(CurrencyHelper::getCurrencySign(QStringLiteral("USD")), QString());
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QString());
    // With the switch off the argument comes back unchanged; with it on, the argument is ignored
    // and the base's own sign is returned.
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(QStringLiteral("¥")), QStringLiteral("¥"));
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(), QString());
    Asset usd;
    usd.currency = QStringLiteral("USD");
    EXPECT_EQ(CurrencyHelper::getAssetSign(&usd), QString());
}

TEST_F(CurrencyHelperTest, SignsByCode)
{
    setUp(true, "CNY");
    struct Case {
        std::optional<QString> code;
        QString sign;
    };
    // No code and an empty code both fall back to the base's sign, while an unknown code gives the
    // generic sign. The lookup is case-sensitive, so "usd" counts as unknown.
    const Case cases[] = {
        { std::nullopt, QStringLiteral("¥") },
        { QString(), QStringLiteral("¥") },
        { QStringLiteral("XYZ"), QStringLiteral("¤") },
        { QStringLiteral("USD"), QStringLiteral("$") },
        { QStringLiteral("PGK"), QStringLiteral("PGK") },
        { QStringLiteral("AED"), QStringLiteral("د.إ") },
        { QStringLiteral("UZS"), QStringLiteral("so'm") },
        { QStringLiteral("BZD"), QStringLiteral("BZ$") },
        { QStringLiteral("usd"), QStringLiteral("¤") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CurrencyHelper::getCurrencySign(c.code), c.sign)
            << c.code.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(QStringLiteral("x")), QStringLiteral("¥"));
}

TEST_F(CurrencyHelperTest, AccountsAndBills)
{
    setUp(true, "EUR");
    Asset plain;
    EXPECT_EQ(CurrencyHelper::getAssetSign(&plain), QStringLiteral("€"));
    EXPECT_EQ(CurrencyHelper::getAssetSign(nullptr), QString());

    Bill bill;
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(bill), QStringLiteral("EUR"));
    // An extra without currency data still falls back to the base; only a source symbol replaces
    // it.
    bill.extra = BillExtra();
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(bill), QStringLiteral("EUR"));
    bill.extra->curr = CurrencyExtra();
    bill.extra->curr->srcSymbol = QStringLiteral("JPY");
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(bill), QStringLiteral("JPY"));
    EXPECT_EQ(CurrencyHelper::getBillCurrencySign(bill), QStringLiteral("J¥"));
}

} // namespace
