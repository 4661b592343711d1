#pragma once

#include "bean/billlist/stat_set.h"

#include <QMap>
#include <QWidget>

// The year calendar: the header over a 6 by 2 grid of the months of the
// displayed year with their spend and income.
class CalendarDashBoardMonth : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDashBoardMonth(QWidget *parent = nullptr);
    const QMap<int, StatSet> &months() const { return _months; }
    // Spend and income texts of month m (1 to 12).
    QStringList cellTexts(int m) const;

private:
    void reload();

    QMap<int, StatSet> _months;
    QWidget *_grid;
};

// The all-time and date-range calendar: the header alone.
class CalendarDashBoardAll : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDashBoardAll(QWidget *parent = nullptr);
};
