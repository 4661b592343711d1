/*
 * Exercises the drawer that picks a period by preset chips or by a custom start and end month. A
 * preset goes to the page as soon as it is tapped, while custom months are held in the drawer
 * until Confirm. The fixture writes each applied period as text into one list, and the tests
 * compare that list with the chips that are marked. Month chips open a month picker above the
 * drawer, whose choice comes back as a custom month.
 */
#include "ui/widget/monthpicker/date_filter_drawer.h"
#include "ui/widget/monthpicker/dv_month_picker.h"
#include "ui/widget/monthpicker/end_drawer_frame.h"
#include "ui/widget/monthpicker/picker_test_env.h"

namespace {

class DateFilterDrawerTest : public PeriodPickerFixture {
protected:
    DateFilterDrawer *open(DateFilter filter)
    {
        drawer = DateFilterDrawer::open(
            home, std::move(filter), [this](const DateFilter &f) { applied << periodText(f); });
        pumpEvents(5);
        return drawer;
    }
    DVTappable *chip(const char *name) const { return drawer->findChild<DVTappable *>(name); }
    // Names come out in the order of this array, not in the order of tapping, so expected lists
    // must follow it.
    QStringList markedChips() const
    {
        QStringList names;
        for (const char *n : { "date_filter_this_year", "date_filter_last_year", "date_filter_two_years",
                 "date_filter_all", "date_filter_start_month", "date_filter_end_month" })
            if (chip(n)->isChecked())
                names << n;
        return names;
    }

    // Turns null by itself when the drawer is deleted, which is how the tests see that it has
    // closed.
    QPointer<DateFilterDrawer> drawer;
    QStringList applied;
};

TEST_F(DateFilterDrawerTest, OpensWithNothingMarkedOnADefaultPeriod)
{
    // This range equals what the two-year preset applies, yet that chip must stay unmarked on
    // opening.
    DateFilter twoYears;
    twoYears.setTimeRangeFilter(localDateTime(2025, 1, 1), localDateTime(2026, 12, 31));
    for (const DateFilter &f : { DateFilter::newYearFilter(2026), twoYears, DateFilter::create(2026, 2) }) {
        open(f);
        EXPECT_TRUE(markedChips().isEmpty()) << periodText(f).toStdString();
        delete EndDrawerFrame::of(drawer);
    }
    // A default-constructed filter means all time, the one period here that opens with its chip
    // marked.
    open(DateFilter());
    EXPECT_EQ(markedChips(), QStringList { "date_filter_all" });
    EXPECT_EQ(chip("date_filter_two_years")->accessibleName(), "2025 ~ 2026");

    // A preset applies whether or not it is marked, and the drawer stays.
    tap(chip("date_filter_all"));
    tap(chip("date_filter_this_year"));
    // The -1 in the month place is how a whole year is written.
    EXPECT_EQ(applied, (QStringList { "all", "2026/-1" }));
    EXPECT_EQ(markedChips(), QStringList { "date_filter_this_year" });
    tap(chip("date_filter_two_years"));
    EXPECT_EQ(applied.last(), "2025-01-01~2026-12-31");
    EXPECT_NE(EndDrawerFrame::of(drawer), nullptr);
}

TEST_F(DateFilterDrawerTest, ACustomRangeEndsOnTheLastDayOfItsEndMonth)
{
    open(DateFilter::newYearFilter(2026));
    EXPECT_EQ(chip("date_filter_start_month")->accessibleName(), "Start month");
    // True sets the start month and false the end month.
    drawer->setCustomMonth(true, 2026, 3);
    EXPECT_TRUE(chip("date_filter_confirm")->isHidden()) << "no Confirm with one month only";
    drawer->setCustomMonth(false, 2026, 5);
    ASSERT_FALSE(chip("date_filter_confirm")->isHidden());
    EXPECT_EQ(chip("date_filter_start_month")->accessibleName(), "3/2026");
    tap(chip("date_filter_confirm"));
    // The end month was given as May alone; confirming widens it to the 31st, while the start
    // stays on the first.
    EXPECT_EQ(applied, QStringList { "2026-03-01~2026-05-31" });
    // The months stay; a preset then clears them.
    EXPECT_EQ(markedChips(), (QStringList { "date_filter_start_month", "date_filter_end_month" }));
    tap(chip("date_filter_last_year"));
    EXPECT_EQ(chip("date_filter_start_month")->accessibleName(), "Start month");
    EXPECT_EQ(chip("date_filter_end_month")->accessibleName(), "End month");
    EXPECT_TRUE(chip("date_filter_confirm")->isHidden());
}

TEST_F(DateFilterDrawerTest, AnInvertedRangeIsRefused)
{
    open(DateFilter::newYearFilter(2026));
    drawer->setCustomMonth(true, 2026, 5);
    drawer->setCustomMonth(false, 2026, 3);
    tap(chip("date_filter_confirm"));
    // May to March is stopped at Confirm: the page gets no period and the user gets a toast.
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(toasts, QStringList { "The end month comes before the start month" });
}

TEST_F(DateFilterDrawerTest, TheMonthChipsOpenThePickerOnTheMarkedRange)
{
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2025, 1, 10), localDateTime(2025, 6, 20));
    open(range);
    tap(chip("date_filter_end_month"));
    // The drawer itself adds no level to the navigator: the page is the first and the picker the
    // second.
    ASSERT_EQ(nav->depth(), 2);
    // Looked up by name as a plain QWidget and then cast without a check, so the name must belong
    // to a DVMonthPicker.
    auto *picker = static_cast<DVMonthPicker *>(nav->top()->findChild<QWidget *>("dv_month_picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedYear(), 2025);
    EXPECT_EQ(picker->selectedMonth(), 6);
    tap(nav->top()->findChild<DVTappable *>("month_item_8"));
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), 1);
    // The drawer holds the first day of the chosen month. The last day comes in when the range is
    // confirmed.
    EXPECT_EQ(drawer->customEnd(), localDateTime(2025, 8, 1));
    EXPECT_EQ(chip("date_filter_end_month")->accessibleName(), "8/2025");
    EXPECT_TRUE(applied.isEmpty()) << "nothing goes to the page before Confirm";

    tap(chip("date_filter_start_month"));
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_EQ(
        static_cast<DVMonthPicker *>(nav->top()->findChild<QWidget *>("dv_month_picker"))->selectedMonth(),
        1);
    // Closing the picker from outside chooses no month. The start stays unset too, although the
    // filter began in January 2025: that range decides where the picker opens but does not count
    // as a custom choice.
    tapScrim();
    pumpEvents(5);
    EXPECT_FALSE(drawer->customStart());
}

TEST_F(DateFilterDrawerTest, KeysMoveThroughTheChipsAndEscCloses)
{
    open(DateFilter());
    chip("date_filter_this_year")->setFocus();
    // The chips form a grid: Right goes from this year to last year, and Down from there reaches
    // the two-year chip in the next row.
    press(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), chip("date_filter_last_year"));
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), chip("date_filter_two_years"));
    press(focused(), Qt::Key_Return);
    EXPECT_EQ(applied, QStringList { "2025-01-01~2026-12-31" });
    press(focused(), Qt::Key_Escape);
    pumpEvents(5);
    EXPECT_TRUE(drawer.isNull());

    open(DateFilter());
    tap(drawer->findChild<DVTappable *>("date_filter_drawer_close"));
    pumpEvents(5);
    EXPECT_TRUE(drawer.isNull());
}

} // namespace
