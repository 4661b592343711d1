/*
 * Registers the statistics routes in one call by running each page's own registration function in
 * turn.
 */
#include "ui/statistics/page/stat_page_routes.h"

#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/page/bill_stat_page.h"

void registerStatPageRoutes()
{
    registerBillStatPageRoutes();
    registerCalendarHubRoutes();
    registerSingleStatRoutes();
}
