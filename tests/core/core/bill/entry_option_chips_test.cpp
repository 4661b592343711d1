/*
 * Checks the text of the fee, coupon and tag chips: a closed chip adds its amount in brackets when
 * that amount is above zero, and an open chip shows the bare name.
 */
#include "core/bill/entry_option_chips.h"

#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <gtest/gtest.h>

TEST(EntryOptionChipsTest, LabelsShowTheAmountOnlyWhileClosed)
{
    DVMoneyFormatter::initFromNative();
    struct Case {
        bool open;
        const char *text;
        QString fee;
        QString coupon;
    };
    // The text may be a sum still being typed: 1200+34.5 is worked out and shown as 1234.50, while
    // -3 counts as no amount.
    const Case cases[] = {
        { false, "0", S::fee(), S::coupon() },
        { false, "2", S::fee() + "(2.00)", S::coupon() + "(2.00)" },
        { true, "2", S::fee(), S::coupon() },
        { false, "1200+34.5", S::fee() + "(1234.50)", S::coupon() + "(1234.50)" },
        { false, "-3", S::fee(), S::coupon() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EntryOptionChips::feeLabel(c.open, QString::fromLatin1(c.text)), c.fee);
        EXPECT_EQ(EntryOptionChips::couponLabel(c.open, QString::fromLatin1(c.text)), c.coupon);
    }
    EXPECT_EQ(EntryOptionChips::tagsLabel(0), QStringLiteral("#"));
    EXPECT_EQ(EntryOptionChips::tagsLabel(2), QStringLiteral("#(2)"));
}
