#pragma once

#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "core/chart/time_chart_data.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class DVTappable;
class QLabel;
class SwitchButton;
class TimeChartArea;

// What the caller hands the chart; rebuilding with new fields goes through
// setFields.
struct TimeChartV2Fields {
    int billType = kChartExpense;
    DateFilter dateFilter;
    QPointer<BookFilter> bookFilter;
    std::shared_ptr<const TimeGroupList> timeGroups; // none reads as empty
    bool isMonthly = true;
};

// The statistics card that charts one period point by point, with a bar and
// line mode shared through "stat_chart_mode" and a type switch.
class TimeChartV2 : public QWidget {
    Q_OBJECT
public:
    explicit TimeChartV2(TimeChartV2Fields fields, QWidget *parent = nullptr);

    void setFields(TimeChartV2Fields fields);

    int curBillType() const { return _curBillType; }
    int chartMode() const { return _chartMode; }
    std::optional<int> selectedIndex() const { return _selectedIndex; }
    const std::vector<ChartDataPoint> &points() const { return _points; }
    ChartRange range() const { return _range; }
    QString summaryLabel() const;
    QString typeTitle() const;

    void toggleMode();
    void switchType(int code);
    void updateSelectionFromOffset(QPointF position, double width);
    void clearSelection();

    DVTappable *modeButton() const { return _modeButton; }
    SwitchButton *typeSwitch() const { return _switch; }
    QWidget *chartArea() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    void rebuild();
    void rebuildSwitch();
    QString modeLabel() const;

    TimeChartV2Fields _fields;
    int _curBillType;
    int _chartMode;
    std::optional<int> _selectedIndex;
    std::vector<ChartDataPoint> _points;
    ChartRange _range;

    QLabel *_title;
    DVTappable *_modeButton;
    TimeChartArea *_area;
    QWidget *_switchStrip;
    SwitchButton *_switch = nullptr;
};
