#pragma once

#include "bean/filter/date_filter.h"

#include <QObject>

#include <optional>

// The displayed period of the main screen, shared by every view that shows
// the period's bills. It lives for the process; its first value is the
// default period of the current book, taken at the first read. Writers
// replace the whole filter, and every write notifies, also one that names
// the same period again (a reset must reload).
class HomeTimeProvider : public QObject {
    Q_OBJECT
public:
    static HomeTimeProvider &instance();
    // Tests: forgets the value, so the next read takes the default again.
    static void resetForTest();

    DateFilter value();
    void set(DateFilter filter);

signals:
    void changed(const DateFilter &filter);

private:
    HomeTimeProvider() = default;

    std::optional<DateFilter> _value;
};

inline HomeTimeProvider &homeTimeProvider()
{
    return HomeTimeProvider::instance();
}

// The default displayed period for now and the current book's range
// setting; it changes nothing.
DateFilter checkMonth();

// Sets the displayed period to the default of the current book, after the
// book or its range setting changed.
void resetMonth();
