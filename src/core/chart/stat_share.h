#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// Colours of share lists and charts: row n takes colour n modulo the length.
const std::vector<QColor> &expenseChartPalette();
const std::vector<QColor> &incomeChartPalette();
// Income palette for kind 1, else the expense palette.
QColor chartPaletteColor(int kind, int row);

// "12.34%": every share on a list or a chart is written this one way;
// "0%" for a ratio that is not a number.
QString formatSharePercent(double ratio);
// The bar's fill: the ratio clamped to 0..1 (0 when not a number) of the width.
double shareFillWidth(double ratio, double width);
// value / total when total is above 0, else 0.
double shareRatio(double value, double total);

// The kind a ratio list shows: a single category's type when given, else
// from the category types present in the period.
int resolveShareShowType(
    int showType, bool hasExpense, bool hasIncome, std::optional<int> singleCategoryType);

#include "bean/billlist/base_stat.h"
#include "bean/billlist/ordered_map.h"
#include "bean/billlist/time_range_statistics.h"

// One proportion card of a share list, before it is drawn.
struct ShareCard {
    QString name;
    QString amountText;
    double value = 0;
    double ratio = 0;
    QColor color;
    QString iconUrl; // a category's icon address; empty for members
    bool withSub = false;
    int row = 0;
    std::optional<MemberStat> member;
};

struct CategoryShareList {
    int kind = 0;
    bool showSwitch = false;
    std::vector<ShareCard> cards; // empty: the list shows nothing
};

using CategoryStatsByType = OrderedMap<int, OrderedMap<qint64, CategoryStat>>;

// The category cards of a single-statistics period, largest first.
CategoryShareList buildCategoryShareList(const CategoryStatsByType &stats, const StatSet &totals,
    int showType, const std::optional<Category> &singleCategory);
// The member cards of a period in their given order for kind `type`.
std::vector<ShareCard> buildMemberShareCards(const TimeRangeStatistics &statistics, int type);
// The fixed icon of a category that has none.
QString otherCategoryIconUrl();
