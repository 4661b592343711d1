#pragma once

#include "ui/base/dv_tappable.h"

#include <QWidget>

class AppBarChoseMonthWidget;

// A round card-coloured button with a left or right chevron in the hint colour.
class CalendarArrowButton : public DVTappable {
    Q_OBJECT
public:
    CalendarArrowButton(
        bool forward, int diameter, int chevron, const QString &identifier, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { _diameter, _diameter }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _forward;
    int _diameter;
    int _chevron;
};

// The head of every period calendar: back, the month chooser, forward. It
// reads and writes the displayed period.
class DashBoardCalendarHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit DashBoardCalendarHeaderView(QWidget *parent = nullptr);

    void _onLeft();
    void _onRight();
    void _callbackMonthChanged(int year, int month);
    AppBarChoseMonthWidget *chooser() const { return _chooser; }

private:
    AppBarChoseMonthWidget *_chooser;
};

// Steps the displayed period back or forward.
void moveHomePeriod(bool backwards);
