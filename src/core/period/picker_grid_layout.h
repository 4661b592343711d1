#pragma once

#include <QDate>
#include <QRectF>

#include <optional>
#include <vector>

// Geometry and scroll positions of the month and year grid pickers, kept
// out of the widgets so they can be checked without a window.

// The month picker: a list of years beside a grid of the twelve months.
namespace MonthPickerLayout {

inline constexpr double kRowHeight = 52;

struct Metrics {
    int columns = 2;
    double inset = 16; // sides of the year list and grid, top margin of a cell
    double spacing = 16; // between cells of a row
    int visibleRows = 6;
    int yearFlex = 1;
    int gridFlex = 2;
    double height() const { return visibleRows * kRowHeight; }
};
// Small phones (375 wide or less) get 3 columns in 4 rows.
Metrics metrics(bool smallPhone);

int yearCount(int minYear, int maxYear);
// Entry `index` of the year list, newest first.
int yearAt(int maxYear, int index);
// Puts the chosen year a few rows below the top; 0 without a year. The
// list's own limits clamp the result.
double initialOffset(int maxYear, int year);

// Cell `index` (0 for January) in a grid `width` wide; rows are 52 apart
// with no gap, and right-to-left grids run from the right edge.
QRectF cellRect(int index, double width, int columns, double spacing, bool rightToLeft = false);
double gridHeight(int columns);

// The mark shows only while the chosen period's year is browsed.
bool isSelected(int browsedYear, int chosenYear, int chosenMonth, int month);

} // namespace MonthPickerLayout

// The year picker: years four to a row, newest first.
namespace YearPickerLayout {

inline constexpr int kColumns = 4;
inline constexpr double kSpacing = 20;
inline constexpr int kMinCells = 18;
inline constexpr double kSideInset = 16;
inline constexpr double kTopInset = 10;

double rowHeight(bool smallPhone);
// Four rows and their gaps.
double height(double rowHeight);

// Year of `lastDate` down to the year of `firstDate`.
std::vector<int> years(int firstYear, int lastYear);
// The grid always has at least 18 cells.
int cellCount(const std::vector<int> &years);
// The year of cell `index`; none for the blank cells past a short list.
std::optional<int> yearAt(const std::vector<int> &years, int index);
bool isDisabled(int year, int firstYear, int lastYear);

// Two rows above the chosen year's row; lists under 18 years are not
// scrolled. The grid's own limits clamp the result.
double initialOffset(const std::vector<int> &years, int lastYear, int year, double rowHeight);

QRectF cellRect(int index, double width, double rowHeight);
double contentHeight(int cells, double rowHeight);

// A tap reports the first day of the selected date's month in that year.
QDate reportedDate(int year, const QDate &selected);

} // namespace YearPickerLayout

// The year strip and month grid of the second-generation period sheet.
namespace PeriodSheetLayout {

inline constexpr int kFirstYear = 1990;
inline constexpr double kChipWidth = 61;
inline constexpr double kChipGap = 12;
inline constexpr double kStripHeight = 46;
inline constexpr double kMonthButtonHeight = 36;
inline constexpr double kMonthSpacing = 12;

// `maxYear` down to 1990.
std::vector<int> stripYears(int maxYear);
// Leaves the chosen year near the middle of the strip; never below 0.
double stripOffset(int maxYear, int selectedYear);
// Four buttons to a row on the sheet's width.
double monthButtonWidth(double screenWidth);

} // namespace PeriodSheetLayout

// Arrow keys step one cell (a row up or down) and never leave the grid;
// Page Up and Page Down step a page of rows and stop at the first or last
// cell. None for any other key, or when the cursor cannot move.
namespace PickerKeys {
std::optional<int> move(int key, int index, int count, int columns, int pageRows);
} // namespace PickerKeys
