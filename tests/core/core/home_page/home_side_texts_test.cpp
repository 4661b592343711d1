#include "core/home_page/home_side_texts.h"

#include "core/core/l10n/text_state_guard.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s_base.h"
#include "utils/datetime_exts.h"

#include <gtest/gtest.h>

namespace {
TEST(HomeSideTexts, TheMonthChooserNamesEveryKindOfPeriod)
{
    // In English, whatever language an earlier test left.
    TextStateGuard texts;
    DateFilter range;
    range.setTimeRangeFilter(
        QDateTime(QDate(2024, 1, 3), QTime(0, 0)), QDateTime(QDate(2024, 2, 9), QTime(0, 0)));
    EXPECT_EQ(monthChooserTitle(DateFilter()), QStringLiteral("All"));
    EXPECT_EQ(monthChooserTitle(range), QStringLiteral("--"));
    EXPECT_EQ(monthChooserTitle(DateFilter::create(2024, 3)),
        DateTimeExtension::formattedMonth(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(monthChooserTitle(DateFilter::newYearFilter(2023)),
        DateTimeExtension::formattedYear(QDateTime(QDate(2023, 1, 1), QTime(0, 0))));
    EXPECT_NE(
        monthChooserTitle(DateFilter::create(2024, 3)), monthChooserTitle(DateFilter::newYearFilter(2024)));
}

TEST(HomeSideTexts, TheReimbursementCardSummarisesThePeriod)
{
    TextStateGuard texts;
    EXPECT_EQ(
        baoXiaoEntrySummary(120.5, 20, QStringLiteral("¥")), QStringLiteral("UnReimb:¥20.00 Total:¥120.50"));
    // Nothing open: the settled text, empty in English, then the blank.
    EXPECT_EQ(baoXiaoEntrySummary(80, 0, QStringLiteral("$")), QStringLiteral(" Total:$80.00"));
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    const QString zh = baoXiaoEntrySummary(80, -0.0, QStringLiteral("¥"));
    S::load(AppLocale::of("en", QStringLiteral("US")));
    EXPECT_TRUE(zh.startsWith(QStringLiteral("已结清 "))) << zh.toStdString();
}

TEST(HomeSideTexts, TheDayCountTakesTheDayWordOfItsNumber)
{
    TextStateGuard texts;
    EXPECT_EQ(usedForDaysText(1), QStringLiteral("Have used for 1 day"));
    EXPECT_EQ(usedForDaysText(2), QStringLiteral("Have used for 2 days"));
    EXPECT_EQ(usedForDaysText(21), QStringLiteral("Have used for 21 days"));
    S::load(AppLocale::of("zh", QStringLiteral("CN")));
    const QString zh = usedForDaysText(1);
    S::load(AppLocale::of("en", QStringLiteral("US")));
    EXPECT_EQ(zh, QStringLiteral("已使用 1 天"));
}
} // namespace
