#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/filter/date_filter.h"
#include "core/statistics/single_stat_filter.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One metric cell of the single statistics header.
struct SingleStatHeaderCell {
    enum class Tap { None, PerBillTips, PerPeriodTips, FlagSheet };
    QString caption;
    QString value;
    Tap tap = Tap::None;
    int flagKind = 0; // 0 not counted, 1 not in budget
    QString tipTitle;
    QString tipMessage;
};

// One bar group of the single statistics time chart.
struct SingleStatBar {
    int x = 0; // day of the month or month number
    double value = 0;
    bool background = false; // a faint rod up to the maximum (no group there)
};

struct SingleStatBarChart {
    QList<SingleStatBar> bars;
    double maxValue = 1000; // M
    double axisMax = 1250; // the top of the value axis
    QMap<int, QString> bottomLabels;
    bool noData = true; // no bar above 0: the "no data" text shows
    int type = 0;
};

struct SingleStatTagSlice {
    QString tagId;
    QString name;
    double value = 0;
    QColor color;
    QString label;
};

// The rules of the single statistics page's header, charts and date panel,
// computed from its bill list so they can be checked without a window.
class SingleStatChartRules {
public:
    // ---- header ----
    static QList<SingleStatHeaderCell> headerCells(
        const SingleStatFilter &filter, const DateFilter &date, const BillListCore &list);
    // "35.0", "35.5": at least one fractional digit.
    static QString plainDecimal(double value);

    // ---- time bars ----
    // The bucket of a group: total spend for type 0, total income otherwise.
    static double bucketValue(const StatSet &set, int type);
    struct ShowType {
        int type = 0;
        bool showSwitch = false;
    };
    // Category pages show the category's side; others follow the kinds present.
    static ShowType barShowType(const SingleStatFilter &filter, const BillListCore &list, int current);
    static SingleStatBarChart buildDayBars(int type, int year, int month, const BillListCore &list);
    static SingleStatBarChart buildMonthBars(int type, const BillListCore &list);
    static QString dayTooltip(int year, int month, int day, int type, double value);
    // The bars drawn at `t` (0 to 1) of a change from `from` to `to`: every
    // height and the axis move in a straight line; a bar that `from` lacks
    // grows from 0. Labels, rods and the no-data text are those of `to`.
    static SingleStatBarChart barsBetween(
        const SingleStatBarChart &from, const SingleStatBarChart &to, double t);

    // ---- tag pie ----
    // The side shown and whether both sides exist; none when there is no side.
    static std::optional<ShowType> pieShowType(const BillListCore &list, int current);
    static QList<SingleStatTagSlice> tagSlices(
        const TagGroup &group, const BillListCore &list, int type, bool moneyLabels);
    static QColor tagSliceColor(int type, int index);
};

// The presets and custom range of the single statistics date panel.
class CategoryDatePanelRules {
public:
    enum Preset { ThisMonth, LastMonth, ThisYear, LastYear, TwoYears, AllTime };
    static DateFilter presetFilter(Preset preset, const QDate &today);
    static bool presetSelected(
        Preset preset, const DateFilter &current, bool customActive, const QDate &today);
    static QString twoYearTitle(const QDate &today);
    // The month-start row shows for a month-start day above 1.
    static bool showsMonthStartRow(const std::optional<BookConfig> &config);
    // A custom pick: the range with the picked start (or end) and the other
    // end as it was; a new custom range starts as a month filter.
    static DateFilter pickStart(std::optional<DateFilter> custom, const QDate &day);
    static DateFilter pickEnd(std::optional<DateFilter> custom, const QDate &day);
    // Confirm: the complete range, or none when only one end is set (the
    // panel refuses it with a message instead of applying all time).
    static std::optional<DateFilter> confirmCustom(const DateFilter &custom);
};
