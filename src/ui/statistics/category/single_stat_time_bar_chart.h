#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "core/statistics/single_stat_chart_rules.h"

#include <optional>

#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class SwitchButton;

// The bars of one day or one month, painted from the chart data. New data
// takes over from what was drawn before in a short linear change.
class SingleStatBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 150;

    SingleStatBarView(SingleStatBarChart chart, bool daily, int year, int month, QWidget *parent = nullptr);
    const SingleStatBarChart &chart() const { return _chart; }
    // What is drawn now: the chart, or a step of the change towards it.
    SingleStatBarChart shownChart() const;
    // Starts the change from the bars `previous` drew.
    void animateFrom(SingleStatBarChart previous);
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
    std::optional<SingleStatBarChart> _from; // while changing
    double _t = 1;
    QPointer<QVariantAnimation> _anim;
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
    // `previous`: the bars the chart this one replaces drew, to change from.
    SingleStatTimeBarChart(SingleStatFilter filter, DateFilter date, const BillListCore &list,
        int barShowType, std::function<void(int)> onTypeChanged, QWidget *parent = nullptr,
        std::optional<SingleStatBarChart> previous = std::nullopt);

    int barShowType() const { return _type; }
    SingleStatBarView *view() const { return _view; }
    SwitchButton *typeSwitch() const { return _switch; }

private:
    int _type;
    SingleStatBarView *_view = nullptr;
    SwitchButton *_switch = nullptr;
};
