#include "utils/datetime_exts.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace {

const QDateTime march5(QDate(2024, 3, 5), QTime(9, 5, 7), Qt::LocalTime);

TEST(DateTimeExtension, SkeletonsInSeveralLocales)
{
    struct Case {
        QLocale locale;
        const char *year, *month, *monthShort, *date, *monthDate;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), "2024", "3/2024", "Mar", "3/5/2024", "3/5" },
        { QLocale(QLocale::Chinese, QLocale::China), "2024年", "2024年3月", "3月", "2024/3/5", "3/5" },
        { QLocale(QLocale::German, QLocale::Germany), "2024", "03/2024", "Mär", "5.3.2024", "5.3." },
    };
    for (const auto &c : cases) {
        const auto name = c.locale.name().toStdString();
        EXPECT_EQ(DateTimeExtension::formattedYear(march5, c.locale).toStdString(), c.year) << name;
        EXPECT_EQ(DateTimeExtension::formattedMonth(march5, c.locale).toStdString(), c.month) << name;
        EXPECT_EQ(DateTimeExtension::formattedMonthShort(march5, c.locale).toStdString(), c.monthShort)
            << name;
        EXPECT_EQ(DateTimeExtension::formattedDate(march5, c.locale).toStdString(), c.date) << name;
        EXPECT_EQ(DateTimeExtension::formattedMonthDate(march5, c.locale).toStdString(), c.monthDate) << name;
    }
}

TEST(DateTimeExtension, FollowsTheDefaultLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString chinese = DateTimeExtension::formattedDate(march5);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = DateTimeExtension::formattedDate(march5);
    QLocale::setDefault(saved);
    EXPECT_EQ(chinese, "2024/3/5");
    EXPECT_EQ(english, "3/5/2024");
}

TEST(DateTimeExtension, ShowsTheLocalDayFarFromUtc)
{
    ScopedTimeZone tz(kAucklandTz);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 30), Qt::LocalTime);
    EXPECT_EQ(DateTimeExtension::formattedDate(newYear, en), "1/1/2025");
    EXPECT_EQ(DateTimeExtension::formattedYear(newYear, en), "2025");
}

} // namespace
