/*
 * Checks the amount, label and subtitle that a month of reimbursable bills shows under each
 * filter.
 */
#include "core/baoxiao/baoxiao_month_texts.h"

#include "core/core/l10n/text_state_guard.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {

TEST(BaoxiaoMonthTextsTest, EachFilterShowsItsOwnTotalAndTheCount)
{
    TextStateGuard texts;
    // The language is loaded before the table is built, because the labels in it are read at that
    // moment.
    S::load(AppLocale::of("en", QStringLiteral("US")));
    // Three reimbursable bills of 100, 50 and 20; 30 of them reimbursed.
    StatSet stat;
    for (const double v : { 100.0, 50.0, 20.0 })
        stat.addTotalBaoXiao(v);
    // 90 + 50 = 140 are still open, which with the 30 repaid makes up the total of 170.
    stat.addNotBaoXiao(90);
    stat.addNotBaoXiao(50);
    stat.addHasBaoXiao(30);
    struct Case {
        BXFilterType filter;
        const char *amount;
        QString label;
        const char *subtitle;
    } cases[] = {
        { BXFilterType::Not, "¥140.00", S::baoxiao_not(), "3 txns" },
        { BXFilterType::OnlyHas, "¥30.00", S::baoxiao_ed(), "3 txns, totaling ¥170.00" },
        { BXFilterType::All, "¥140.00", S::baoxiao_not(), "3 txns, totaling ¥170.00" },
    };
    // All shows the open amount just as Not does, but only Not leaves the total out of the
    // subtitle.
    for (const Case &c : cases) {
        const BaoxiaoMonthTexts t = baoxiaoMonthTexts(stat, c.filter, QStringLiteral("¥"));
        EXPECT_EQ(t.amount, QString::fromUtf8(c.amount)) << int(c.filter);
        EXPECT_EQ(t.label, c.label) << int(c.filter);
        EXPECT_EQ(t.subtitle, QString::fromUtf8(c.subtitle)) << int(c.filter);
    }
}

} // namespace
