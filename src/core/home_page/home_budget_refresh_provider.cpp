#include "core/home_page/home_budget_refresh_provider.h"

HomeBudgetRefreshProvider &HomeBudgetRefreshProvider::instance()
{
    static HomeBudgetRefreshProvider p;
    return p;
}
