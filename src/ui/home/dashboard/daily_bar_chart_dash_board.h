#pragma once

#include <QWidget>

class PeriodBarView;

// The displayed period's expense and income bars: days of a month, months
// of a year, months or years of all time; hidden for a date range or an
// empty period.
class DailyBarChartDashBoard : public QWidget {
    Q_OBJECT
public:
    explicit DailyBarChartDashBoard(QWidget *parent = nullptr);
    PeriodBarView *chart() const { return _chart; }

private:
    void reload();
    PeriodBarView *_chart = nullptr;
    QWidget *_card;
};
