#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "ui/theme/app_theme.h"

#include <QWidget>

#include <functional>

class DVPieChart;
class QVBoxLayout;
class SwitchButton;

// The card with each member's share of the period's spend or income and a
// row per member below. It keeps its own side, spend at start.
class MemberPieChartWrapper : public QWidget {
    Q_OBJECT
public:
    MemberPieChartWrapper(TimeRangeStatistics statistics,
        std::function<void(const MemberStat &, int)> onMemberTap, QWidget *parent = nullptr);

    // The outside labels of the member and tag pies.
    static TextStyle getPieChartOutsideLabelStyle(const AppTheme &theme);

    int type() const { return _type; }
    void setType(int type);
    DVPieChart *chart() const { return _chart; }
    // The member rows' amount texts, in order.
    QStringList rowAmounts() const;

private:
    void rebuild();

    TimeRangeStatistics _statistics;
    std::function<void(const MemberStat &, int)> _onMemberTap;
    int _type = 0;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    DVPieChart *_chart = nullptr;
    SwitchButton *_switch = nullptr;
};
