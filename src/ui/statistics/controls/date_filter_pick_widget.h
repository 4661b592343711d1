#pragma once

#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QDateTime>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MonthSwitchArrowButton;

// The period bar: a centre button naming the period that opens the month,
// year and all-time picker, between arrows that step a month or a year.
// It keeps no state: the owner passes the period and gets the new one.
class DateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        DateFilter dateFilter;
        QPointer<BookFilter> bookFilter;
        std::function<void(const DateFilter &)> onFilterChanged;
        bool expand = false;
        std::optional<QDateTime> maxDate;
        std::function<bool(bool previous)> canSwitch;
        std::function<std::optional<QString>(const DateFilter &)> titleBuilder;
        bool showArrow = false;
        QString iconAsset;
        std::optional<TextStyle> textStyle;
        QIcon prevIcon;
        QIcon nextIcon;
        std::optional<double> arrowSize;
    };
    explicit DateFilterPickWidget(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return _f; }
    QString title() const;
    // The book month's range line under a month title, or empty.
    QString rangeLine() const;
    MonthSwitchArrowButton *previousButton() const { return _prev; }
    MonthSwitchArrowButton *nextButton() const { return _next; }
    DVTappable *centerButton() const { return _center; }

    void step(bool previous);
    // The picker result becomes a fresh period.
    void onPicked(const DateFilter &chosen);

private:
    QCoro::Task<> _pick();

    Fields _f;
    MonthSwitchArrowButton *_prev = nullptr;
    MonthSwitchArrowButton *_next = nullptr;
    DVTappable *_center = nullptr;
};
