/*
 * Checks how the filter's single symbol and its currency list influence each other as currencies
 * are added, removed and cleared.
 */
#include "bean/filter/currency_filter.h"

#include <gtest/gtest.h>

namespace {

Currency currency(const char *symbol)
{
    Currency c;
    c.symbol = QString::fromLatin1(symbol);
    return c;
}

TEST(CurrencyFilter, SymbolFollowsTheList)
{
    CurrencyFilter f;
    EXPECT_TRUE(f.isEmpty());
    EXPECT_FALSE(f.symbol());
    f.add(currency("CNY"));
    f.add(currency("USD"));
    f.add(currency("CNY"));
    EXPECT_EQ(f.symbol(), "CNY");
    EXPECT_EQ(f.getValue(), "CNY,USD");
    // Removing the currency that serves as symbol hands the role to the next one in the list, USD.
    f.remove(currency("CNY"));
    EXPECT_EQ(f.symbol(), "USD");
    EXPECT_EQ(f.getValue(), "USD");
    f.remove(currency("USD"));
    EXPECT_FALSE(f.symbol());
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(f.getValue(), "");
}

TEST(CurrencyFilter, GivenSymbol)
{
    CurrencyFilter f(QStringLiteral("HKD"));
    // With nothing in the list the value falls back to the symbol; once EUR is added the list
    // wins, while the symbol stays HKD.
    EXPECT_EQ(f.getValue(), "HKD");
    EXPECT_FALSE(f.isEmpty());
    f.add(currency("EUR")); // a set symbol stays
    EXPECT_EQ(f.symbol(), "HKD");
    EXPECT_EQ(f.getValue(), "EUR");
    f.remove(currency("EUR")); // not the symbol: it stays
    EXPECT_EQ(f.symbol(), "HKD");
    f.clear();
    EXPECT_TRUE(f.isEmpty());
    EXPECT_FALSE(f.symbol());
}

} // namespace
