#pragma once

#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "core/statistics/chart_mode.h"
#include "core/statistics/period_chart_builders.h"

#include <QPointer>
#include <QWidget>

class DVTappable;
class QLabel;
class QVBoxLayout;
class SwitchButton;

// What the statistics page hands a period chart card; a new result goes in
// through setFields, which keeps the chosen type and mode.
struct ChartWrapperFields {
    int initialType = charttype::kExpense;
    DateFilter dateFilter;
    QPointer<BookFilter> bookFilter;
    PeriodRows rows;
    bool titleAlignLeft = false;
    double titleInset = 0;
};

// The period chart card of the statistics list: a title with the bar/line
// button, the chart of the period's rows, and the type switch. The daily and
// monthly cards follow the shared "stat_chart_mode"; the yearly one always
// shows bars.
class BaseChartWrapper : public QWidget {
    Q_OBJECT
public:
    BaseChartWrapper(PeriodChartKind kind, ChartWrapperFields fields, QWidget *parent = nullptr);

    void setFields(ChartWrapperFields fields);

    PeriodChartKind kind() const { return _kind; }
    int chartType() const { return _chartType; }
    int chartMode() const { return _chartMode; }
    // Sets the type; rebuilds only when it differs.
    void onSwitchType(int type);
    void toggleMode();
    QString chartSemanticsLabel() const;
    QString _chartTypeTitle() const { return chartTypeTitle(_chartType); }
    // How many times the chart was built (a rebuild replaces it).
    int buildCount() const { return _builds; }

    DVTappable *modeButton() const { return _modeButton; }
    SwitchButton *typeSwitch() const { return _switch; }
    // The bar or line view, or the empty box; inside the chart container.
    QWidget *chart() const { return _chart; }
    QWidget *chartContainer() const { return _container; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    QWidget *buildChart();
    void rebuildSwitch();
    double chartRatio() const;

    PeriodChartKind _kind;
    ChartWrapperFields _fields;
    int _chartType;
    int _chartMode = 1;
    int _builds = 0;

    QLabel *_title = nullptr;
    DVTappable *_modeButton = nullptr;
    QWidget *_container = nullptr;
    QVBoxLayout *_containerLayout = nullptr;
    QWidget *_chart = nullptr;
    QWidget *_switchStrip = nullptr;
    SwitchButton *_switch = nullptr;
};

class DailyChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    explicit DailyChartWrapper(ChartWrapperFields fields, QWidget *parent = nullptr)
        : BaseChartWrapper(PeriodChartKind::daily, std::move(fields), parent)
    {
    }
};

class MonthChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    explicit MonthChartWrapper(ChartWrapperFields fields, QWidget *parent = nullptr)
        : BaseChartWrapper(PeriodChartKind::monthly, std::move(fields), parent)
    {
    }
};

class YearChartWrapper : public BaseChartWrapper {
    Q_OBJECT
public:
    explicit YearChartWrapper(ChartWrapperFields fields, QWidget *parent = nullptr)
        : BaseChartWrapper(PeriodChartKind::yearly, std::move(fields), parent)
    {
    }
};
