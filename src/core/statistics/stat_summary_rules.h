#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/date_filter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What a tap on a metric cell of the statistics summary does.
enum class SummaryTap {
    None,
    SpendTip,
    IncomeTip,
    BalanceTip,
    AverageTip,
    TypeSheet, // `arg` the bill type
    BxManage, // `arg` the reimbursement page's argument
    FeeSheet, // `arg` 1 fee mode, 0 coupon mode
    RefundDiffSheet,
    FlagSheet, // `arg` the kind: 0 not counted, 1 not in budget
    Gallery,
};

// One metric cell of the statistics summary.
struct SummaryCell {
    QString caption;
    QString valueText;
    SummaryTap tap = SummaryTap::None;
    int arg = 0;
    QString sheetTitle;
    std::optional<QString> a11yCaption;
    std::optional<QString> a11yLabel; // a ready label instead of a spoken amount
    std::optional<double> amount;
};

// The cells, tips and grid of the statistics summary card, computed from the
// statistics alone so that they can be checked without a window.
class StatSummaryRules {
public:
    // The cells in their order; money through `getValue` of `currency`
    // (none: all currencies, the base currency's sign).
    static QList<SummaryCell> cells(
        const TimeRangeStatistics &statistics, const std::optional<QString> &currency);
    static QString getValue(const std::optional<QString> &currency, double amount);

    static QString spendTip(const StatSet &set, const std::optional<QString> &currency);
    static QString incomeTip(const StatSet &set, const std::optional<QString> &currency);
    static QString balanceTip(const StatSet &set, const std::optional<QString> &currency);
    // None when there are no time groups or no average entry.
    static std::optional<QString> averageTip(
        const TimeRangeStatistics &statistics, const std::optional<QString> &currency);

    struct Grid {
        int columns = 2;
        double ratio = 0; // width over height of a 4-column cell; 0 for the two-column layout
    };
    static Grid grid(double windowWidth, bool landscape, int cellCount);
    // With more than 4 cells the arrow row folds the grid to its first 4.
    static bool hasToggle(int cellCount) { return cellCount > 4; }
    static int shownCount(int cellCount, bool collapsed)
    {
        return collapsed && cellCount > 4 ? 4 : cellCount;
    }
};

// The year the yearly share card is offered for, or -1: a whole-year filter
// from 21 to 31 December (that year or an earlier one) and, in January and
// February, a year before the current one.
int checkShouldShowYearStat(const DateFilter &filter, const QDateTime &now);
int checkShouldShowYearStat(const DateFilter &filter);
