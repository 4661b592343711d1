// The calendar hub's rules and its month and day reads over a scratch
// database in Berlin time.
#include "core/calendarhub/calendar_hub_presenter.h"
#include "core/calendarhub/calendar_hub_rules.h"

#include "book/book_manager.h"
#include "core/statistics/stat_db_fixture.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace {

// The offset is the number of empty cells before the 1st, and the rows are offset plus days,
// divided by 7 and rounded up. With Sunday first, March 2024 has 5 + 31 = 36 cells and needs 6
// rows; with Monday first, 4 + 31 = 35 fit into 5.
TEST(CalendarHubRulesTest, RowsAndPositionsFollowTheFirstDayOfTheWeek)
{
    struct Case {
        int year;
        int month;
        // First day of the week: 1 is Monday, 6 Saturday and 7 Sunday.
        int w;
        int offset;
        int rows;
    };
    for (const Case &c : std::vector<Case> {
             { 2024, 3, 7, 5, 6 }, // 1 March 2024 is a Friday
             { 2024, 3, 1, 4, 5 }, { 2024, 3, 6, 6, 6 }, { 2021, 2, 1, 0, 4 }, // a Monday and 28 days
             { 2021, 2, 7, 1, 5 }, { 2021, 2, 3, 0, 4 }, // an unknown choice counts as Monday
         }) {
        EXPECT_EQ(CalendarHubRules::monthOffset(c.year, c.month, c.w), c.offset) << c.year << "-" << c.month;
        EXPECT_EQ(CalendarHubRules::getMaxRowsInCalendar(c.year, c.month, c.w), c.rows)
            << c.year << "-" << c.month;
    }
    EXPECT_EQ(CalendarHubRules::getPosInCalendar(QDate(2024, 3, 1), 7), (CalendarHubRules::Pos { 0, 5 }));
    // A position is row and column, both from 0. The 31st is cell 5 + 30 = 35, which is row 5,
    // column 0.
    EXPECT_EQ(CalendarHubRules::getPosInCalendar(QDate(2024, 3, 31), 7), (CalendarHubRules::Pos { 5, 0 }));
    EXPECT_EQ(CalendarHubRules::getPosInCalendar(QDate(2024, 3, 3), 1), (CalendarHubRules::Pos { 0, 6 }));
}

TEST(CalendarHubRulesTest, SelectedDatesKeepTheirDayOrFallBackToTheFirst)
{
    // Day 31 does not exist in every month, and the odd time shows whether a function keeps the
    // clock's time or sets midnight.
    const QDateTime on31(QDate(2024, 1, 31), QTime(15, 4, 5));
    EXPECT_EQ(
        CalendarHubRules::initialSelectedDate(2024, 3, on31), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    EXPECT_EQ(
        CalendarHubRules::initialSelectedDate(2024, 2, on31), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // Year 0 names no month, so the given moment comes back unchanged, time included.
    EXPECT_EQ(CalendarHubRules::initialSelectedDate(0, 3, on31), on31);
    EXPECT_EQ(CalendarHubRules::monthFromDateBar(QDateTime(QDate(2024, 3, 31), QTime(9, 0)), 2024, 2, on31),
        QDateTime(QDate(2024, 2, 1), QTime(15, 4, 5)))
        << "February from the 31st selects the 1st, not a day in March, at the clock's time";
    EXPECT_EQ(
        CalendarHubRules::changeDate(QDate(2024, 5, 6), on31), QDateTime(QDate(2024, 5, 6), QTime(15, 4, 5)));
    // Month and day are not padded with zeros; the day map uses this same form, so a padded key
    // would find nothing.
    EXPECT_EQ(CalendarHubRules::getSchemaKey(2024, 3, 5), QStringLiteral("2024-3-5"));
    EXPECT_EQ(CalendarHubRules::weekStartValue(7), QStringLiteral("sun"));
    EXPECT_EQ(CalendarHubRules::weekStartValue(6), QStringLiteral("sat"));
    // Values other than 6 and 7 end up as Monday, here 2.
    EXPECT_EQ(CalendarHubRules::weekStartValue(2), QStringLiteral("mon"));
}

TEST(CalendarHubRulesTest, DayTextsAndLunarNames)
{
    // Spending comes first with a minus, income follows with a plus. A zero side is left out, so a
    // day with neither has no text.
    EXPECT_EQ(CalendarHubRules::dayAmountText(12.5, 100), QStringLiteral("-12.50+100"));
    EXPECT_EQ(CalendarHubRules::dayAmountText(0, 0), QString());
    EXPECT_EQ(CalendarHubRules::amountText(12345), QStringLiteral("12345")) << "no thousands separators";
    // Chinese New Year 2024 fell on 10 February; the Mid-Autumn festival
    // (the 15th) on 17 September.
    EXPECT_EQ(CalendarHubRules::lunarDayName(QDate(2024, 2, 10)), QStringLiteral("初一"));
    // The eve of the new year is the last day of a lunar month with 30 days.
    EXPECT_EQ(CalendarHubRules::lunarDayName(QDate(2024, 2, 9)), QStringLiteral("三十"));
    EXPECT_EQ(CalendarHubRules::lunarDayName(QDate(2024, 9, 17)), QStringLiteral("十五"));
    EXPECT_EQ(CalendarHubRules::lunarDayNameOf(21), QStringLiteral("廿一"));
}

class CalendarHubDataTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        // Needs the base set-up first. The hub reads the current book, so the test bills must
        // carry its id.
        bookId = BookManager::instance().getCurrentBookId();
    }
    Bill dayBill(qint64 id, int type, double money, qint64 time)
    {
        Bill b = bill(id, type, money, time);
        b.bookId = bookId;
        return b;
    }
    qint64 bookId = -1;
};

// Bills lie close to midnight on both sides of the clock change. Counting 24 hours from the start
// of 31 March would end at 1:00 on 1 April and pull in the bill of 0:05, so days have to be cut by
// the calendar.
TEST_F(CalendarHubDataTest, DayFiguresOfADaylightSavingWeekLandOnTheirCalendarDays)
{
    setNow(2024, 3, 28);
    // Berlin moves to summer time on 31 March 2024: a 23-hour day.
    save({ dayBill(1, 0, 10, at(2024, 3, 30, 23, 30)), dayBill(2, 0, 12.5, at(2024, 3, 31, 0, 10)),
        dayBill(3, 1, 100, at(2024, 3, 31, 23, 50)), dayBill(4, 0, 7, at(2024, 4, 1, 0, 5)),
        dayBill(5, 0, 3, at(2024, 3, 31, 3, 0)) });

    CalendarHubData data(QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    awaitTask(data.autoRefresh());

    struct Case {
        int day;
        double spend;
        double income;
    };
    // On the 31st, spending is 12.5 + 3 = 15.5, with the 100 kept apart as income. The 29th has no
    // bills, so a missing group counts as zero.
    for (const Case &c : std::vector<Case> { { 30, 10, 0 }, { 31, 15.5, 100 }, { 29, 0, 0 } }) {
        BillGroupDay *g = data.dayGroup(QDate(2024, 3, c.day));
        EXPECT_DOUBLE_EQ(g ? g->getTotalSpend() : 0, c.spend) << c.day;
        EXPECT_DOUBLE_EQ(g ? g->getTotalIncome() : 0, c.income) << c.day;
    }
    EXPECT_EQ(data.dayMap().size(), 2) << "April's bill is not in March";
    EXPECT_TRUE(data.dayMap().contains(QStringLiteral("2024-3-31")));
    // Both March days together: 10 + 15.5.
    EXPECT_DOUBLE_EQ(data.monthList().statSet().totalSpend(), 25.5);
    ASSERT_EQ(data.dayBills().size(), 3) << "the selected day's bills";
    // The day's order is 23:50, 3:00, 0:10, which is ids 3, 5, 2.
    EXPECT_EQ(data.dayBills().first().id, 3) << "newest first";
    EXPECT_TRUE(data.dayBills().last().isLastInGroup);
    // One label for each day of March, not just for the two days with bills.
    EXPECT_EQ(data.lunarLabels().size(), 31);
}

TEST_F(CalendarHubDataTest, AMonthWithoutBillsStillNamesEveryLunarDayAndLateDeliveriesAreDropped)
{
    setNow(2024, 2, 5);
    // A January bill, so that a January read has something to deliver when it comes too late.
    save({ dayBill(1, 0, 10, at(2024, 1, 20)) });
    CalendarHubData data(QDateTime(QDate(2024, 2, 5), QTime(9, 0)));
    awaitTask(data.autoRefresh());
    EXPECT_TRUE(data.dayMap().isEmpty());
    EXPECT_TRUE(data.dayBills().isEmpty());
    // February of a leap year.
    EXPECT_EQ(data.lunarLabels().size(), 29);
    EXPECT_EQ(data.lunarLabels().value(10), QStringLiteral("初一"));

    // A month read that arrives after the user moved on changes nothing.
    awaitTask(data.presenter().loadMonthData(2024, 1, 20));
    // January was asked for directly on the presenter while February stayed selected. Its bill
    // would fill the map if the answer were taken.
    EXPECT_TRUE(data.dayMap().isEmpty());
    awaitTask(data.presenter().loadBillsByDay(2024, 1, 20));
    EXPECT_TRUE(data.dayBills().isEmpty());
}

// The list under the calendar shows the marked day's bills, never those of
// the day marked before: a day without bills shows none, at once and after
// its read, and a late read of the old day changes nothing.
TEST_F(CalendarHubDataTest, TheDayListFollowsTheMarkedDay)
{
    setNow(2024, 5, 20);
    save({ dayBill(1, 0, 10, at(2024, 5, 12, 9, 0)), dayBill(2, 0, 20, at(2024, 5, 12, 18, 0)),
        dayBill(3, 1, 30, at(2024, 5, 14, 8, 0)) });
    CalendarHubData data(QDateTime(QDate(2024, 5, 12), QTime(9, 0)));
    awaitTask(data.autoRefresh());
    ASSERT_EQ(data.dayBills().size(), 2);

    struct Case {
        int day;
        QList<qint64> ids;
    };
    // The steps build on each other, starting from the 12th: to an empty day, to a day with one
    // bill, back to the 12th, the 12th again, and to another empty day. Marking the 12th twice
    // covers the case where the list must not be cleared.
    for (const Case &c :
        std::vector<Case> { { 13, {} }, { 14, { 3 } }, { 12, { 2, 1 } }, { 12, { 2, 1 } }, { 20, {} } }) {
        // Must be worked out before setSelectedDate, which changes the date it compares with.
        const bool sameDay = data.selectedDate().date().day() == c.day;
        // A copy, since the next call may empty the original.
        const QList<Bill> before = data.dayBills();
        data.setSelectedDate(QDateTime(QDate(2024, 5, c.day), QTime(9, 0)));
        if (!sameDay)
            EXPECT_TRUE(data.dayBills().isEmpty()) << c.day << ": no other day's bills while it loads";
        else
            EXPECT_EQ(data.dayBills().size(), before.size()) << c.day << ": the same day keeps its list";
        awaitTask(data.loadSelectedDay());
        QList<qint64> ids;
        for (const Bill &b : data.dayBills())
            ids << b.id;
        EXPECT_EQ(ids, c.ids) << c.day;
    }
    // The 20th is marked by now, while the 12th has two bills that would show up if the read were
    // accepted.
    awaitTask(data.presenter().loadBillsByDay(2024, 5, 12));
    EXPECT_TRUE(data.dayBills().isEmpty()) << "the old day's late read is dropped";
}

TEST_F(CalendarHubDataTest, ABookWithACustomMonthStartStillShowsTheCalendarMonth)
{
    setNow(2024, 3, 10);
    // The same book id with a month that starts on the 5th, so the bills saved below still belong
    // to the current book.
    Book custom = book(bookId, QStringLiteral("m5"));
    BookManager::instance().switchBook(custom, false);
    save({ dayBill(1, 0, 10, at(2024, 3, 1)), dayBill(2, 0, 20, at(2024, 3, 31)),
        dayBill(3, 0, 40, at(2024, 4, 3)) });
    CalendarHubData data(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    awaitTask(data.autoRefresh());
    // 10 + 20 from the calendar month. A month from 5 March to 4 April would leave out the 10,
    // take in the 40 and give 60.
    EXPECT_DOUBLE_EQ(data.monthList().statSet().totalSpend(), 30) << "1 to 31 March, not 5 March to 4 April";
}

} // namespace
