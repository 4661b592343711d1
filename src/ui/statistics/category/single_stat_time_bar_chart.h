#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "core/statistics/single_stat_chart_rules.h"

#include <QWidget>

class SwitchButton;

// The bars of one day or one month, painted from the chart data.
class SingleStatBarView : public QWidget {
    Q_OBJECT
public:
    SingleStatBarView(SingleStatBarChart chart, bool daily, int year, int month, QWidget *parent = nullptr);
    const SingleStatBarChart &chart() const { return _chart; }
    // The tooltip text of the touched bar, or empty.
    QString tooltip() const;
    int touched() const { return _touched; }
    void touch(int index);
    QSize sizeHint() const override { return QSize(400, 200); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QRectF plot() const;
    SingleStatBarChart _chart;
    bool _daily;
    int _year;
    int _month;
    int _touched = -1;
};

// The amounts over time of the single statistics page: one bar per day for
// a month, one per month for a year, nothing for a range or all time.
class SingleStatTimeBarChart : public QWidget {
    Q_OBJECT
public:
    SingleStatTimeBarChart(SingleStatFilter filter, DateFilter date, const BillListCore &list,
        int barShowType, std::function<void(int)> onTypeChanged, QWidget *parent = nullptr);

    int barShowType() const { return _type; }
    SingleStatBarView *view() const { return _view; }
    SwitchButton *typeSwitch() const { return _switch; }

private:
    int _type;
    SingleStatBarView *_view = nullptr;
    SwitchButton *_switch = nullptr;
};
