/*
 * Pins down the date arithmetic of credit card grace periods, the short label made from a card's
 * dates, the sorting of the list and the colours of account labels. The current figure counts from
 * today to the payment of the statement a purchase falls on, the maximum from the best purchase
 * day, and both end days count. Today is passed in, so the results do not depend on the clock.
 */
#include "asset/credit/grace_period.h"

#include "asset/credit/asset_list_label.h"
#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {

// A pay date ending in d means that many days after the statement; a bare number is a day of the
// month. With statein 1, a purchase on the statement day belongs to that day's statement,
// otherwise to the next.
CreditInfo info(int statedate, const char *paydate, int statein = 0)
{
    CreditInfo c;
    c.statedate = statedate;
    c.paydate = QString::fromLatin1(paydate);
    c.statein = statein;
    return c;
}

struct GraceCase {
    const char *name;
    CreditInfo card;
    QDate today;
    int current, max;
};

TEST(GracePeriod, DaysFromPurchaseToPaymentBothCounted)
{
    // First row: the statement of 5 April is paid 20 days later, on the 25th, and 3 to 25 April is
    // 23 days. The best purchase day is 5 April, paid on 25 May: 30 + 20 + 1 = 51. With statein 1
    // that day moves to the 6th, giving 50. A pay day below the statement day falls in the
    // following month. Day 0 is the last day of the month before, so 5 to 30 June makes 26.
    const GraceCase cases[] = {
        { "days mode in a 30-day month", info(5, "20d"), QDate(2025, 4, 3), 23, 51 },
        { "days mode, statement day billed on its own statement", info(5, "20d", 1), QDate(2025, 4, 3), 23,
            50 },
        { "pay day before the statement day, after the statement", info(20, "8"), QDate(2025, 3, 25), 45,
            50 },
        { "pay day before the statement day, before the statement", info(20, "8"), QDate(2025, 3, 10), 30,
            50 },
        { "on the statement day, billed on it", info(10, "25", 1), QDate(2025, 5, 10), 16, 46 },
        { "on the statement day, billed on the next", info(10, "25"), QDate(2025, 5, 10), 47, 47 },
        { "statement day 31 of a 30-day month runs into the 1st", info(31, "10"), QDate(2025, 4, 15), 26,
            41 },
        { "leap February", info(28, "5d"), QDate(2024, 2, 10), 24, 35 },
        { "common February", info(28, "5d"), QDate(2025, 2, 10), 24, 34 },
        { "statement day 30 of a leap February", info(30, "10"), QDate(2024, 2, 29), 11, 41 },
        { "the year turns", info(15, "5"), QDate(2025, 12, 20), 48, 53 },
        { "an unreadable pay date counts as day 0", info(10, "x"), QDate(2025, 6, 5), 26, 52 },
    };
    for (const GraceCase &c : cases) {
        EXPECT_EQ(GracePeriod::calculateCurrentGracePeriod(c.card, c.today), c.current) << c.name;
        EXPECT_EQ(GracePeriod::calculateMaxGracePeriod(c.card, c.today), c.max) << c.name;
    }
}

TEST(GracePeriod, StatementAndPaymentLabel)
{
    const QString sp = S::common_money_space();
    // 5 + 20 gives the 25th; days below ten are padded to two digits.
    EXPECT_EQ(GracePeriod::stateAndPayLabel(info(5, "20d"), QDate(2025, 4, 3)),
        S::account_state_date_short() + sp + "05 " + S::account_pay_date_short() + sp + "25");
    EXPECT_EQ(GracePeriod::stateAndPayLabel(info(28, "8"), QDate(2025, 4, 3)),
        S::account_state_date_short() + sp + "28 " + S::account_pay_date_short() + sp + "08");
}

TEST(GracePeriod, SortsByCurrentDaysLongestFirst)
{
    std::vector<GracePeriodItem> list(3);
    list[0].currentGracePeriod = 3;
    list[1].currentGracePeriod = 40;
    list[2].currentGracePeriod = 12;
    // A larger maximum must not lift this entry above the one with 40 current days.
    list[2].maxGracePeriod = 99;
    GracePeriod::sort(list);
    EXPECT_EQ(list[0].currentGracePeriod, 40);
    EXPECT_EQ(list[1].currentGracePeriod, 12);
    EXPECT_EQ(list[2].currentGracePeriod, 3);
}

TEST(AssetListLabel, ColoursAndSpace)
{
    // Passed in as the neutral colour; notInCount and finished take it over, while hidden and
    // sharedLimit have colours of their own.
    const QColor hint(0x99, 0x99, 0x99);
    struct Case {
        AssetListLabel label;
        bool dark;
        QColor text;
        double alpha;
    } cases[] = {
        { AssetListLabel::hidden(), false, QColor::fromRgba(0xFF884A39), 0.12 },
        { AssetListLabel::hidden(), true, QColor::fromRgba(0xFF884A39), 0.35 },
        { AssetListLabel::sharedLimit(), false, QColor::fromRgba(0xFF2E98FF), 0.12 },
        { AssetListLabel::notInCount(), true, hint, 0.35 },
        { AssetListLabel::finished(), false, hint, 0.12 },
    };
    for (const Case &c : cases) {
        const auto colors = c.label.colors(hint, c.dark);
        EXPECT_EQ(colors.text, c.text);
        // rgb() leaves out the alpha, so this compares the hue alone; the background is the text
        // colour made translucent, more strongly tinted in dark mode.
        EXPECT_EQ(colors.background.rgb(), c.text.rgb());
        // QColor keeps its channels as integers, so an alpha need not come back exactly.
        EXPECT_NEAR(colors.background.alphaF(), c.alpha, 0.01);
    }
    AssetListLabel filled = AssetListLabel::hidden();
    filled.filled = true;
    EXPECT_EQ(filled.colors(hint, false).text, QColor(Qt::white));
    EXPECT_EQ(AssetListLabel::hidden().margins(), QMargins(0, 0, 4, 0));
    AssetListLabel inset = AssetListLabel::notInCount();
    // Insets replace the default margin, including its 4 on the right, rather than adding to it.
    inset.insets = QMargins(2, 0, 0, 0);
    EXPECT_EQ(inset.margins(), QMargins(2, 0, 0, 0));
}

} // namespace
