// no-unity
#include "ui/home/duties/home_period_hooks.h"

HomePageDuties::PeriodHooks homePeriodHooks()
{
    // Until the displayed-period holder exists the home shows the current month.
    HomePageDuties::PeriodHooks h;
    h.today = [] { return DateFilter::newMonthFilter(); };
    return h;
}
