/*
 * Keeps one process-wide date filter and stores a new value before signalling, so watchers reading
 * state() see it.
 */
#include "core/period/category_date_provider.h"

void CategoryDateProvider::setState(DateFilter filter)
{
    if (filter == _filter)
        return;
    _filter = std::move(filter);
    emit changed(_filter);
}

void CategoryDateProvider::resetForTest()
{
    // Emits no signal, unlike setState().
    _filter = DateFilter::newMonthFilter();
}

CategoryDateProvider &categoryDateProvider()
{
    static CategoryDateProvider provider;
    return provider;
}
