/*
 * Registers the budget page's route; a "filter" argument picks the period it opens on, and without
 * one the page receives an empty optional.
 */
#include "ui/budget/budget_routes.h"

#include "ui/budget/budget_manage_page.h"
#include "ui/navigator/named_routes.h"

void registerBudgetRoutes()
{
    NamedRoutes::define(Routes::kBudgetManage, [](const QVariantMap &args) {
        std::optional<DateFilter> filter;
        if (args.contains(QStringLiteral("filter")))
            filter = args.value(QStringLiteral("filter")).value<DateFilter>();
        return pageRoute(Routes::kBudgetManage, new BudgetManagePage(filter));
    });
}
