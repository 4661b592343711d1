#pragma once

#include "bean/billlist/time_range_statistics.h"

#include <QWidget>

#include <optional>

class SwitchButton;
class QVBoxLayout;

// The category shares of the displayed period, expense or income, worked
// out from the bills the home already loaded. The latest computation wins.
class CategoryPieChartDashBoard : public QWidget {
    Q_OBJECT
public:
    explicit CategoryPieChartDashBoard(QWidget *parent = nullptr);

    int kind() const { return _kind; }
    void setKind(int kind);
    const std::optional<TimeRangeStatistics> &statistics() const { return _stats; }
    SwitchButton *kindSwitch() const { return _switch; }
    QWidget *chart() const { return _chart; }
    int computed() const { return _computed; }

private:
    void recompute();
    void rebuild();

    int _kind = 0;
    int _seq = 0;
    int _computed = 0;
    bool _failed = false;
    std::optional<TimeRangeStatistics> _stats;
    QVBoxLayout *_outer;
    QWidget *_content = nullptr;
    SwitchButton *_switch = nullptr;
    QWidget *_chart = nullptr;
};
