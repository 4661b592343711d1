#pragma once

#include "bean/filter/date_filter.h"
#include "ui/base/dv_tappable.h"

#include <QWidget>

#include <functional>

// One line in place of the calendar on broad screens: back, the period's
// title that opens the calendar in a dialog, forward.
class CompactCalendarEntry : public QWidget {
    Q_OBJECT
public:
    CompactCalendarEntry(DateFilter period, std::function<void()> onPrevious, std::function<void()> onNext,
        std::function<void()> onTap, QWidget *parent = nullptr);

    void setPeriod(DateFilter period);
    DVTappable *titleArea() const { return _title; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DVTappable *_title;
};
