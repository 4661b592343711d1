/*
 * A bill-list sheet for one category, with a sort switch and a statistics button in its header.
 * The query, the category, the book configuration and the sub-category choice go together into the
 * shared read, and the button opens the single-statistics route with the same category.
 */
#include "ui/billsheets/bill_list_by_category_v2.h"

#include "ui/navigator/named_routes.h"

BillListByCategoryV2::BillListByCategoryV2(BillListFilterOptions options, Category category,
    std::optional<BookConfig> bookConfig, bool withSubCategories, QWidget *parent)
    : BillListSheetV2(
        std::move(options),
        [] {
            Look l;
            l.sortSwitch = true;
            l.stat = StatButton::Category;
            return l;
        }(),
        parent)
    , _category(std::move(category))
    , _bookConfig(std::move(bookConfig))
    , _withSubCategories(withSubCategories)
{
}

QCoro::Task<Result<QList<Bill>>> BillListByCategoryV2::load()
{
    co_return co_await BillListSheetRules::loadByCategory(
        query(), _category, _bookConfig, _withSubCategories);
}

void BillListByCategoryV2::onStatTapped()
{
    NamedRoutes::push(
        Routes::kSingleStat, { { QStringLiteral("category"), QVariant::fromValue(_category) } }, this);
}
