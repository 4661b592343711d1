#pragma once

#include "bean/filter/date_filter.h"

#include <QPointer>
#include <QWidget>

#include "ui/home/calendar/calendar_dash_board_daily.h"
class CompactCalendarEntry;
class MainBillListForPC;
class QVBoxLayout;

// The calendar above the desktop bill list: the compact entry on broad
// screens, otherwise a card with the calendar of the displayed period (days
// of a month, months of a year, the header alone otherwise). The month
// calendar is kept across periods, so its highlighted day survives.
class MainBillListCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MainBillListCalendar(MainBillListForPC *list, QWidget *parent = nullptr);

    // The calendar for a period (`inDialog`: the dialog's own calendar).
    QWidget *buildCalendarContent(const DateFilter &period, bool inDialog);
    void showCalendarDialog();

    QWidget *content() const { return _content; }
    CalendarDashBoardDaily *daily() const { return _daily; }
    CompactCalendarEntry *compact() const { return _compact; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    bool broadScreen() const;
    // After a period change the highlight moves to the day the list shows.
    void followList();

    QPointer<MainBillListForPC> _list;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    QPointer<CalendarDashBoardDaily> _daily;
    CompactCalendarEntry *_compact = nullptr;
    bool _wasBroad = false;
    bool _built = false;
    // The highlighted day, kept for a calendar built again (0: none kept).
    int _keptDay = 0;
    // Set by a period change, cleared once the new period's list is shown
    // with bills or the user taps a day.
    bool _followList = false;
};
