#pragma once

#include "core/statistics/period_chart_builders.h"

#include <QString>

#include <optional>
#include <vector>

// The chart mode of the daily and monthly statistics charts (1 bars, any
// other value lines), one system setting shared with the kit's time chart.
class ChartMode {
public:
    static const QString kKey; // "stat_chart_mode"

    // Bars for a signed-out device and for users registered after
    // 12 December 2022, 00:00 local time; lines for earlier users.
    static int defaultMode(bool signedIn, std::optional<qint64> registeredAt);
    // The stored mode, or the default of the signed-in user.
    static int read();
    // 1 after 0, else 0.
    static int next(int mode) { return mode == 0 ? 1 : 0; }
    // Stored for charts created later; nothing is broadcast.
    static void write(int mode);
};

// Which period chart a card draws.
enum class PeriodChartKind { daily, monthly, yearly };

// The type switch of a card: its option codes, and the option a type selects.
std::vector<int> chartSwitchCodes(PeriodChartKind kind);
int chartSwitchSelectedIndex(PeriodChartKind kind, int chartType);
// Caption of a chart type: Income, Balance, All or Expense.
QString chartTypeTitle(int chartType);
QString chartCardTitle(PeriodChartKind kind);
// The sum the spoken summary reads, over the rows without the average.
double chartSemanticsTotal(const PeriodRows &rows, int chartType);
