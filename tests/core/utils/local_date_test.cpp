#include "common/time/local_date.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalizedDate, FieldsOutOfRangeRollOver)
{
    struct Case {
        int y, m, d;
        QDate expected;
    } cases[] = {
        { 2024, 4, 31, QDate(2024, 5, 1) },
        { 2024, 13, 1, QDate(2025, 1, 1) },
        { 2024, 0, 1, QDate(2023, 12, 1) },
        { 2024, -11, 1, QDate(2023, 1, 1) },
        { 2024, 3, 0, QDate(2024, 2, 29) },
        { 2023, 2, 29, QDate(2023, 3, 1) },
        { 2024, 25, 15, QDate(2026, 1, 15) },
        { 2024, 1, 366, QDate(2024, 12, 31) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizedDate(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

TEST(LocalDateTime, TimeOverflowMovesTheDay)
{
    EXPECT_EQ(
        localDateTime(2024, 12, 31, 24, 0, 0), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(
        localDateTime(2024, 3, 1, 0, 0, -1), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::LocalTime));
}

TEST(LocalSeconds, RoundTrip)
{
    const qint64 s = localSeconds(2024, 3, 5, 9, 5, 7);
    EXPECT_EQ(fromSeconds(s), QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7), Qt::LocalTime));
    EXPECT_EQ(toSeconds(fromSeconds(s)), s);
    // Before the epoch, seconds floor instead of truncating.
    EXPECT_EQ(toSeconds(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)), -2);
}

} // namespace
