/*
 * Tests the month grid, the year grid, the picker that switches between them, the row that steps a
 * book's display mode, and the dialog around them. Pickers are placed in the home widget, their
 * cells are found by object name and tapped or driven by keys, and their callbacks fill lists that
 * the tests compare. Browsing to another year is kept apart from choosing a period: the month grid
 * reports when a month is chosen, not when the year changes. Scroll offsets and heights are
 * checked as exact pixels, so a change of cell size shows up here.
 */
#include "ui/widget/monthpicker/choose_month_sheet.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"
#include "ui/widget/monthpicker/dv_month_picker.h"
#include "ui/widget/monthpicker/dv_year_month_picker.h"
#include "ui/widget/monthpicker/dv_year_picker.h"
#include "ui/widget/monthpicker/month_picker_range_layout.h"
#include "ui/widget/monthpicker/picker_row.h"
#include "ui/widget/monthpicker/picker_test_env.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class GridPickersTest : public PeriodPickerFixture {
protected:
    // Year and month of -1 mean that nothing is chosen. The bounds 1990 and 2036 give 47 year
    // cells.
    DVMonthPicker *monthPicker(int year, int month, bool smallPhone = false)
    {
        DVMonthPicker::Options o;
        o.minYear = 1990;
        o.maxYear = 2036;
        o.year = year;
        o.month = month;
        o.smallPhone = smallPhone;
        o.onChanged = [this](const DateFilter &f) { reports << periodText(f); };
        return place(new DVMonthPicker(o));
    }
    DVYearPicker *yearPicker(int first, int last, QDate selected)
    {
        DVYearPicker::Options o;
        o.firstDate = QDate(first, 1, 1);
        o.lastDate = QDate(last, 1, 1);
        o.selectedDate = selected;
        o.smallPhone = false;
        o.onChanged = [this](const QDate &d) { dates << d; };
        return place(new DVYearPicker(o));
    }
    // The search covers the whole home widget, so two pickers alive at once with equal cell names
    // could be mixed up.
    template<typename T = DVTappable> T *cell(const QString &name) const
    {
        return home->findChild<T *>(name);
    }
    // False also when no such cell exists, so a negative check alone does not prove that the cell
    // is there.
    bool marked(const QString &name) const
    {
        auto *c = cell(name);
        return c && c->isChecked();
    }

    // Year cells by name: the cell classes carry no meta-object of their own.
    static int yearCells(QWidget *in)
    {
        // The digits in the pattern leave out blank filler cells such as year_item_blank_7.
        return int(in->findChildren<QWidget *>(QRegularExpression("^year_item_\\d+$")).size());
    }

    QStringList reports;
    QList<QDate> dates;
};

TEST_F(GridPickersTest, MonthPickerMarksTheChosenMonthOnlyInItsYear)
{
    DVMonthPicker *picker = monthPicker(2025, 3);
    EXPECT_EQ(yearCells(picker), 47);
    // Twelve months in two columns make six rows, and 6 * 52 is 312.
    EXPECT_EQ(picker->height(), 312);
    // Seven rows above the chosen year, less four, at 52 each.
    EXPECT_EQ(picker->yearList()->verticalScrollBar()->value(), (2036 - 2025 - 4) * 52);
    EXPECT_TRUE(marked("month_item_3"));
    EXPECT_TRUE(marked("year_item_2025"));

    tap(cell("year_item_2024"));
    EXPECT_EQ(picker->selectedYear(), 2024);
    EXPECT_TRUE(marked("year_item_2024"));
    // March was chosen in 2025, so its mark goes away while 2024 is being browsed.
    EXPECT_FALSE(marked("month_item_3"));
    EXPECT_TRUE(reports.isEmpty()) << "browsing reports nothing";

    tap(cell("month_item_5"));
    // The report joins the browsed year with the tapped month, not the year the picker was opened
    // on.
    EXPECT_EQ(reports, QStringList { "2024/5" });
    // The chosen year keeps the mark test: May of 2024 is not the chosen period.
    picker->setChosen(2024, 5);
    EXPECT_TRUE(marked("month_item_5"));
}

TEST_F(GridPickersTest, MonthPickerFromTheKeyboard)
{
    DVMonthPicker *picker = monthPicker(2025, 3);
    cell("month_item_5")->setFocus();
    press(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), cell("month_item_6"));
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), cell("month_item_8"));
    // Page Up goes one year forward, from 2025 to 2026, and leaves the focus on August, so Return
    // reports 2026/8.
    press(focused(), Qt::Key_PageUp);
    EXPECT_EQ(picker->selectedYear(), 2026);
    press(focused(), Qt::Key_Return);
    EXPECT_EQ(reports, QStringList { "2026/8" });

    // Left from the first column goes to the browsed year; Up there browses the list.
    cell("month_item_7")->setFocus();
    press(focused(), Qt::Key_Left);
    EXPECT_EQ(focused(), cell("year_item_2026"));
    // The list runs from the newest year down, so Down reaches an older year. It moves the focus
    // alone; Space then makes 2025 the browsed year.
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), cell("year_item_2025"));
    press(focused(), Qt::Key_Space);
    EXPECT_EQ(picker->selectedYear(), 2025);
    // Back into the grid on the month last tapped.
    press(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), cell("month_item_8"));
}

TEST_F(GridPickersTest, MonthPickerOnASmallPhoneHasThreeColumnsInFourRows)
{
    DVMonthPicker *picker = monthPicker(-1, -1, true);
    // Three columns leave four rows, and 4 * 52 is 208.
    EXPECT_EQ(picker->height(), 208);
    EXPECT_EQ(picker->metrics().columns, 3);
    // April is the first cell of the second row, straight below January.
    EXPECT_EQ(cell("month_item_4")->x(), cell("month_item_1")->x());
    EXPECT_GT(cell("month_item_4")->y(), cell("month_item_1")->y());
    // Without a chosen year the list stays at its top.
    EXPECT_EQ(picker->yearList()->verticalScrollBar()->value(), 0);
    for (int m = 1; m <= 12; ++m)
        EXPECT_FALSE(marked(QStringLiteral("month_item_%1").arg(m)));
}

TEST_F(GridPickersTest, YearPickerScrollsToTheSelectedYearAndReportsItsMonth)
{
    // The day and month of this date matter as well: the month returns in later reports, the day
    // does not.
    DVYearPicker *picker = yearPicker(1990, 2036, QDate(2000, 8, 20));
    EXPECT_EQ(picker->height(), 40 * 4 + 60);
    EXPECT_EQ(picker->grid()->verticalScrollBar()->value(), 280);
    EXPECT_TRUE(marked("year_item_2000"));
    tap(cell("year_item_2019"));
    // The tapped year takes August from the selected date, and the day 20 becomes 1.
    EXPECT_EQ(dates, QList<QDate> { QDate(2019, 8, 1) });

    // A new selection moves both the mark and the scroll position; 2026 is near the top of a list
    // that starts at 2036.
    picker->setSelectedDate(QDate(2026, 1, 1));
    EXPECT_EQ(picker->grid()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(marked("year_item_2026"));
    EXPECT_FALSE(marked("year_item_2000"));

    cell("year_item_2036")->setFocus();
    // With four columns, newest first, one row down is four years back: 2036 to 2032.
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), cell("year_item_2032"));
    // Page Down moves four rows, which is 16 years: 2032 to 2016.
    press(focused(), Qt::Key_PageDown);
    EXPECT_EQ(focused(), cell("year_item_2016"));
    // Left goes to the newer neighbour, 2017. Its report is in January because the selection is
    // now 1 January 2026.
    press(focused(), Qt::Key_Left);
    press(focused(), Qt::Key_Return);
    EXPECT_EQ(dates.last(), QDate(2017, 1, 1));
}

TEST_F(GridPickersTest, AShortYearPickerKeepsItsBlankCellsInert)
{
    DVYearPicker *picker = yearPicker(2020, 2026, QDate(2020, 1, 1));
    EXPECT_EQ(picker->grid()->verticalScrollBar()->value(), 0);
    // This looser pattern counts blanks too: 7 years from 2020 to 2026 and 11 fillers make 18.
    EXPECT_EQ(picker->findChildren<QWidget *>(QRegularExpression("^year_item_")).size(), 18);
    // Blanks are numbered by their place in the grid, so the first follows the seven years at 0 to
    // 6.
    for (int i = 7; i < 18; ++i) {
        auto *blank = cell(QStringLiteral("year_item_blank_%1").arg(i));
        ASSERT_NE(blank, nullptr) << i;
        EXPECT_FALSE(blank->isEnabled());
        EXPECT_TRUE(blank->text().isEmpty());
        tap(blank);
    }
    EXPECT_TRUE(dates.isEmpty());
    // The keyboard stops at the last year.
    cell("year_item_2021")->setFocus();
    // 2021 is at place 5, and a row further down is place 9, a blank, so the focus does not move.
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), cell("year_item_2021"));
}

TEST_F(GridPickersTest, YearMonthPickerOpensOnTheFiltersKind)
{
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2025, 1, 10), localDateTime(2025, 6, 20));
    // The three flags say which part must exist for the filter: month grid, year grid or all-time
    // note. One is set in each case.
    struct Case {
        const char *name;
        DateFilter filter;
        bool month, year, all;
    } cases[] = {
        { "month", DateFilter::create(2025, 3), true, false, false },
        { "year", DateFilter::newYearFilter(2024), false, true, false },
        { "all", DateFilter(), false, false, true },
        { "range", range, true, false, false },
    };
    for (const Case &c : cases) {
        DVYearMonthPicker::Options o;
        o.dateFilter = c.filter;
        o.maxYear = 2036;
        auto *picker = place(new DVYearMonthPicker(o));
        EXPECT_EQ(picker->monthPicker() != nullptr, c.month) << c.name;
        EXPECT_EQ(picker->yearPicker() != nullptr, c.year) << c.name;
        EXPECT_EQ(picker->findChild<QWidget *>("year_month_picker_all_note") != nullptr, c.all) << c.name;
        // A range opens the month grid but picks no year from its dates, so the list is still at
        // the top.
        if (c.month && c.filter.start) {
            EXPECT_EQ(picker->monthPicker()->yearList()->verticalScrollBar()->value(), 0) << c.name;
        }
        delete picker;
    }
}

TEST_F(GridPickersTest, RangeRowStepsTheModeAndHidesTheStartDay)
{
    // The first group of values is expected on opening, the last two after one tap on the mode
    // row. Quarterly can be a starting mode, but no tap in the table leads to it.
    struct Case {
        std::optional<QString> range;
        const char *mode;
        bool startDayRow;
        const char *startDay;
        const char *afterTap;
        bool startDayRowAfter;
    } cases[] = {
        { "q", "Quarterly", false, "01", "Annual", false },
        { "m15", "Monthly", true, "15", "Annual", false },
        { std::nullopt, "Monthly", true, "01", "Annual", false },
        { "y", "Annual", false, "01", "All Time", false },
        { "all", "All Time", false, "01", "Monthly", true },
    };
    for (const Case &c : cases) {
        // The book manager is shared, so each case starts without the book of the one before.
        BookManager::resetForTest();
        holdBook(c.range);
        std::optional<BookConfig> changed;
        auto *layout
            = place(new MonthPickerRangeLayout([&](std::optional<BookConfig> cfg) { changed = cfg; }));
        const QString name = c.range.value_or("<none>");
        EXPECT_EQ(layout->modeRow()->value(), c.mode) << name.toStdString();
        // isHidden tells whether the row itself was hidden, whatever the state of its parents;
        // isVisible would depend on them.
        EXPECT_EQ(!layout->rangeRow()->isHidden(), c.startDayRow) << name.toStdString();
        // The value is read even while the row is hidden: "m15" gives 15, the other ranges 01.
        EXPECT_EQ(layout->rangeRow()->value(), c.startDay) << name.toStdString();
        tap(layout->modeRow());
        EXPECT_EQ(layout->modeRow()->value(), c.afterTap) << name.toStdString();
        EXPECT_EQ(!layout->rangeRow()->isHidden(), c.startDayRowAfter) << name.toStdString();
        // Stays empty unless the callback delivers a config, so this proves that the tap was
        // reported.
        ASSERT_TRUE(changed) << name.toStdString();
        // The book itself is not touched by the row.
        EXPECT_EQ(
            bookManager().currentBook().config ? bookManager().currentBook().config->range : std::nullopt,
            c.range ? BookConfig(c.range).range : std::nullopt);
        delete layout;
    }
}

TEST_F(GridPickersTest, ChoosingAnnualInTheRangeRowShowsTheYearGridWithoutReporting)
{
    holdBook(std::nullopt);
    DVYearMonthPicker::Options o;
    o.showRangeConfig = true;
    o.dateFilter = DateFilter::create(2025, 3);
    o.maxYear = 2036;
    QStringList picked;
    o.onChanged = [&](const DateFilter &f) { picked << periodText(f); };
    auto *picker = place(new DVYearMonthPicker(o));
    ASSERT_NE(picker->monthPicker(), nullptr);
    tap(picker->rangeLayout()->modeRow());
    pumpEvents(1);
    ASSERT_NE(picker->yearPicker(), nullptr);
    // The mark is on 2026, not on the filter's 2025. Changing the mode shows another grid but
    // counts as no choice.
    EXPECT_TRUE(marked("year_item_2026"));
    EXPECT_TRUE(picked.isEmpty());
    // Annual, then All Time: the all-time note with its Confirm.
    tap(picker->rangeLayout()->modeRow());
    pumpEvents(1);
    // All time has no cell to tap, so it needs a button of its own to be chosen.
    auto *confirm = picker->findChild<QWidget *>("year_month_picker_all_confirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(GridPickersTest, ShowMonthPickerClosesAndReportsTogether)
{
    // A period that arrives while the dialog is still open gets the suffix " (open)", which makes
    // the comparison below fail.
    QStringList picked;
    showMonthPicker(home, DateFilter::create(2025, 3), [&](const DateFilter &f) {
        // The dialog is already on its way out when the period arrives.
        picked << periodText(f) + (nav->top()->isClosed() || nav->depth() == 1 ? "" : " (open)");
    });
    pumpEvents(1);
    ASSERT_EQ(nav->depth(), 2);
    auto *picker = static_cast<DVMonthPicker *>(nav->top()->findChild<QWidget *>("dv_month_picker"));
    ASSERT_NE(picker, nullptr);
    // Ten years ahead of 2026, from 1990.
    EXPECT_EQ(yearCells(picker), 47);
    // The year tap is mere browsing and keeps the dialog open; the month tap closes it and gives
    // the single report.
    tap(nav->top()->findChild<DVTappable *>("year_item_2024"));
    tap(nav->top()->findChild<DVTappable *>("month_item_5"));
    pumpEvents(5);
    EXPECT_EQ(picked, QStringList { "2024/5" });
    EXPECT_EQ(nav->depth(), 1);

    // A tap outside closes it with nothing reported; so does Esc.
    showMonthPicker(home, DateFilter(), [&](const DateFilter &f) { picked << periodText(f); });
    pumpEvents(1);
    ASSERT_EQ(nav->depth(), 2);
    tapScrim();
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), 1);
    showMonthPicker(home, DateFilter(), [&](const DateFilter &f) { picked << periodText(f); });
    pumpEvents(1);
    QTest::keyClick(nav->top(), Qt::Key_Escape);
    pumpEvents(5);
    EXPECT_EQ(nav->depth(), 1);
    // Still the one report from the first dialog: neither dismissed dialog added any.
    EXPECT_EQ(picked.size(), 1);
}

} // namespace
