/*
 * Computes cell rectangles, sizes, scroll offsets and key moves for the period pickers from plain
 * numbers, with no state kept between calls. Both grids number their cells row by row from 0, so
 * division by the column count gives the row and the remainder gives the column. PickerKeys::move
 * works on the same numbering, which lets one function serve grids of different widths.
 */
#include "core/period/picker_grid_layout.h"

#include "common/time/local_date.h"

#include <Qt>

#include <algorithm>

namespace MonthPickerLayout {

Metrics metrics(bool smallPhone)
{
    Metrics m;
    // Otherwise the defaults in Metrics stand. Both layouts hold twelve cells: 3 columns by 4 rows
    // is 208 high, 2 by 6 is 312.
    if (smallPhone) {
        m.columns = 3;
        m.inset = 8;
        m.spacing = 8;
        m.visibleRows = 4;
        m.yearFlex = 2;
        m.gridFlex = 5;
    }
    return m;
}

int yearCount(int minYear, int maxYear)
{
    // Both bounds count, so 2020 to 2024 gives 5; reversed bounds give 0 rather than a negative
    // count.
    return std::max(0, maxYear - minYear + 1);
}

int yearAt(int maxYear, int index)
{
    return maxYear - index;
}

double initialOffset(int maxYear, int year)
{
    // With a maxYear of 2024, 2015 gives (9 - 4) * 52 = 260, while 2022 gives -104 and relies on
    // the list's clamping.
    return year >= 1 ? (maxYear - year - 4) * kRowHeight : 0;
}

QRectF cellRect(int index, double width, int columns, double spacing, bool rightToLeft)
{
    const int cols = std::max(1, columns);
    // Only the gaps between columns are taken off. Width 316 with 3 columns and spacing 8 gives
    // cells of 100; index 5 is row 1, column 2, at x 216, or at x 0 when mirrored.
    const double cell = std::max(0.0, (width - (cols - 1) * spacing) / cols);
    const int row = index / cols;
    const int col = index % cols;
    const double x = col * (cell + spacing);
    return { rightToLeft ? width - x - cell : x, row * kRowHeight, cell, kRowHeight };
}

double gridHeight(int columns)
{
    const int cols = std::max(1, columns);
    // Rounds up so that a partly filled last row still counts: 5 columns need 16 / 5 = 3 rows.
    return ((12 + cols - 1) / cols) * kRowHeight;
}

bool isSelected(int browsedYear, int chosenYear, int chosenMonth, int month)
{
    return browsedYear == chosenYear && chosenMonth == month;
}

} // namespace MonthPickerLayout

namespace YearPickerLayout {

double rowHeight(bool smallPhone)
{
    return smallPhone ? 38 : 40;
}

double height(double rowHeight)
{
    // The 60 covers the three gaps of kSpacing between four rows.
    return rowHeight * 4 + 60;
}

std::vector<int> years(int firstYear, int lastYear)
{
    std::vector<int> list;
    for (int y = lastYear; y >= firstYear; --y)
        list.push_back(y);
    return list;
}

int cellCount(const std::vector<int> &years)
{
    return std::max(int(years.size()), kMinCells);
}

std::optional<int> yearAt(const std::vector<int> &years, int index)
{
    if (index < 0 || index >= int(years.size()))
        return std::nullopt;
    return years[size_t(index)];
}

bool isDisabled(int year, int firstYear, int lastYear)
{
    return year < firstYear || year > lastYear;
}

double initialOffset(const std::vector<int> &years, int lastYear, int year, double rowHeight)
{
    if (int(years.size()) < kMinCells)
        return 0;
    // Integer division truncates toward zero, as the row arithmetic assumes.
    return ((lastYear - year) / kColumns - 2) * rowHeight;
}

QRectF cellRect(int index, double width, double rowHeight)
{
    const double cell = std::max(0.0, (width - (kColumns - 1) * kSpacing) / kColumns);
    const int row = index / kColumns;
    const int col = index % kColumns;
    return { col * (cell + kSpacing), row * (rowHeight + kSpacing), cell, rowHeight };
}

double contentHeight(int cells, double rowHeight)
{
    const int rows = (cells + kColumns - 1) / kColumns;
    // Gaps lie only between rows: 18 cells make 5 rows, and at a row height of 40 that is 200 + 80
    // = 280.
    return rows <= 0 ? 0 : rows * rowHeight + (rows - 1) * kSpacing;
}

QDate reportedDate(int year, const QDate &selected)
{
    // Day 1 exists in every month, so moving to another year cannot produce a missing date such as
    // 29 February.
    return normalizedDate(year, selected.isValid() ? selected.month() : 1, 1);
}

} // namespace YearPickerLayout

namespace PeriodSheetLayout {

std::vector<int> stripYears(int maxYear)
{
    return YearPickerLayout::years(kFirstYear, maxYear);
}

double stripOffset(int maxYear, int selectedYear)
{
    const double rows = std::clamp(maxYear - selectedYear, 0, 1000000);
    return std::max(0.0, rows * 42 + 160);
}

double monthButtonWidth(double screenWidth)
{
    // The 36 equals three gaps of kMonthSpacing between four buttons; a screen 375 wide gives
    // 71.75 each.
    return std::max(0.0, (screenWidth - 32 - 36 - 20) / 4);
}

} // namespace PeriodSheetLayout

namespace PickerKeys {

std::optional<int> move(int key, int index, int count, int columns, int pageRows)
{
    const int cols = std::max(1, columns);
    int delta = 0;
    switch (key) {
    case Qt::Key_Left:
        delta = -1;
        break;
    case Qt::Key_Right:
        delta = 1;
        break;
    case Qt::Key_Up:
        delta = -cols;
        break;
    case Qt::Key_Down:
        delta = cols;
        break;
    case Qt::Key_PageUp:
        delta = -cols * std::max(1, pageRows);
        break;
    case Qt::Key_PageDown:
        delta = cols * std::max(1, pageRows);
        break;
    default:
        return std::nullopt;
    }
    // Must come before the clamp below, whose upper limit of count - 1 would otherwise fall under
    // its lower limit.
    if (count <= 0)
        return std::nullopt;
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Arrow moves past the ends are refused, not shortened. With 12 cells in 3 columns, Down from
    // 10 would reach 13 and gives none, while Page Down stops at 11. Left and Right do carry on
    // across row ends, such as from 3 to 2.
    if (!page && (index + delta < 0 || index + delta >= count))
        return std::nullopt;
    const int next = std::clamp(index + delta, 0, count - 1);
    if (next == index)
        return std::nullopt;
    return next;
}

} // namespace PickerKeys
