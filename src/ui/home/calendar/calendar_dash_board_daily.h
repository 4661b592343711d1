#pragma once

#include "bean/billlist/stat_set.h"
#include "bean/filter/date_filter.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class DashBoardCalendarHeaderView;

// The grid of the month's days: blanks before the 1st, then one cell per
// day with its spend and income. A tap or double tap toggles the
// highlighted day and reports it.
class CalendarDayGrid : public QWidget {
    Q_OBJECT
public:
    using DayAction = std::function<void(int day, bool doubleTap)>;
    CalendarDayGrid(DayAction action, QWidget *parent = nullptr);

    void setMonth(int year, int month, int weekStart);
    void setValues(QMap<int, StatSet> values);
    void setSelectedDay(int day);
    void setAspectRatio(double ratio);
    int selectedDay() const { return _selected; }
    const QMap<int, StatSet> &values() const { return _values; }
    // The cell rectangle of a day; empty for a day outside the month.
    QRectF cellRect(int day) const;
    int dayAt(const QPointF &pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    int rows() const;
    double cellWidth(double w) const { return w / 7.0; }

    DayAction _action;
    int _year = 2000;
    int _month = 1;
    int _blanks = 0;
    int _days = 31;
    int _selected = 1;
    double _ratio = 1.0;
    QMap<int, StatSet> _values;
};

// The month calendar: the header, the week labels and the day grid of the
// displayed month, loaded for the calendar month of the current book.
class CalendarDashBoardDaily : public QWidget {
    Q_OBJECT
public:
    using DayCallback = std::function<void(int year, int month, int day)>;
    CalendarDashBoardDaily(DayCallback onDayTap, DayCallback onDayDoubleTap,
        std::optional<double> cellAspectRatio, QWidget *parent = nullptr);

    CalendarDayGrid *grid() const { return _grid; }
    int selectedDay() const { return _grid->selectedDay(); }
    // Highlights a day (-1 none) without calling the day actions.
    void setSelectedDay(int day) { _grid->setSelectedDay(day); }
    // Runs the load now (the period or the published list changed).
    void reload();
    int loadsFinished() const { return _loadsFinished; }

signals:
    // The user tapped a day: the highlight is now `day` (-1 none).
    void daySelected(int day);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void onDay(int day, bool doubleTap);
    void applyRatio();

    DayCallback _onTap;
    DayCallback _onDoubleTap;
    std::optional<double> _ratio;
    CalendarDayGrid *_grid;
    QWidget *_weekRow;
    DateFilter _period;
    int _seq = 0;
    int _loadsFinished = 0;
};
