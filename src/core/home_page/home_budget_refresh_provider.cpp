/*
 * Turns changes of the displayed period or the card settings into one rising number; both
 * connections are made in the constructor, so nothing is noticed before instance is first called.
 */
#include "core/home_page/home_budget_refresh_provider.h"

#include "common/time/clock.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_time_provider.h"

HomeBudgetRefreshProvider &HomeBudgetRefreshProvider::instance()
{
    static HomeBudgetRefreshProvider p;
    return p;
}

HomeBudgetRefreshProvider::HomeBudgetRefreshProvider()
{
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this, &HomeBudgetRefreshProvider::stamp);
    connect(&homeBudgetEnableProvider(), &HomeBudgetEnableProvider::changed, this,
        &HomeBudgetRefreshProvider::stamp);
}

// A clock that falls back cannot lower it: 1005 held and 1000 read give 1006.
void HomeBudgetRefreshProvider::stamp()
{
    // Never the same value twice, also within one millisecond.
    _value = qMax(nowMs(), _value + 1);
    emit changed(_value);
}
