/*
 * Connects the duties to the shared home time holder and checkMonth(), each asked afresh at every
 * call.
 */
#include "ui/home/duties/home_period_hooks.h"

#include "core/home_page/home_time_provider.h"

HomePageDuties::PeriodHooks homePeriodHooks()
{
    HomePageDuties::PeriodHooks h;
    h.shown = [] { return homeTimeProvider().value(); };
    h.setShown = [](const DateFilter &f) { homeTimeProvider().set(f); };
    h.today = [] { return checkMonth(); };
    return h;
}
