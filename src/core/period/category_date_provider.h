#pragma once

#include "bean/filter/date_filter.h"

#include <QObject>

// The period of the single-statistics page, shared by its date bar and the
// month strip. Tells its watchers only of a real change.
class CategoryDateProvider : public QObject {
    Q_OBJECT
public:
    const DateFilter &state() const { return _filter; }
    void setState(DateFilter filter);
    // Back to the current month.
    void resetForTest();

signals:
    void changed(const DateFilter &filter);

private:
    DateFilter _filter = DateFilter::newMonthFilter();
};

CategoryDateProvider &categoryDateProvider();
