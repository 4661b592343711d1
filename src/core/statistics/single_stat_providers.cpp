/*
 * Keeps the state shared by the open single statistics pages and ties it to a count of leases: the
 * first lease restarts the period and clears the related tags, and the end of the last one clears
 * the tags again.
 */
#include "core/statistics/single_stat_providers.h"

#include "common/time/clock.h"
#include "core/period/category_date_provider.h"

#include <QDateTime>

SingleStatProviders &SingleStatProviders::instance()
{
    static SingleStatProviders providers;
    return providers;
}

SingleStatProviders::Lease::Lease()
{
    SingleStatProviders &p = instance();
    if (p._leases++ == 0) {
        // Nothing watched the period: it starts again at the current year.
        const int year = QDateTime::fromMSecsSinceEpoch(nowMs()).date().year();
        categoryDateProvider().setState(DateFilter::newYearFilter(year));
        p._tags.clear();
    }
}

SingleStatProviders::Lease::~Lease()
{
    SingleStatProviders &p = instance();
    if (--p._leases == 0)
        p._tags.clear();
}

void SingleStatProviders::setUseBookStartDate(bool value)
{
    // An unchanged value emits nothing, whereas setAdditionalTagIds signals on each call.
    if (value == _useBookStart)
        return;
    _useBookStart = value;
    emit useBookStartDateChanged();
}

void SingleStatProviders::setAdditionalTagIds(QSet<QString> ids)
{
    _tags = std::move(ids);
    emit additionalTagIdsChanged();
}

void SingleStatProviders::resetForTest()
{
    _useBookStart = true;
    _tags.clear();
}
