#pragma once

#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/data/balance_sheet.h"

#include <memory>
#include <utility>
#include <vector>

using SheetList = std::vector<std::shared_ptr<BalanceSheet>>;

// The monthly balance sheets of the in-count accounts, built from their month
// values, and the live sheet of the current month.
class AssetTrendDataLoader {
public:
    // Ascending; a range ending after now ends with last month.
    static QCoro::Task<SheetList> load(
        DateFilter firstMonth, DateFilter lastMonth, bool loadEmptyMonthData = false);
    static QCoro::Task<std::shared_ptr<BalanceSheet>> loadCurrentBalanceSheet();

    // One sheet per month of [first, last] from each account's rows (which
    // must reach back to the month before `first`); months without any row are
    // skipped unless `loadEmptyMonthData`. Each sheet links the one before.
    static SheetList buildSheets(const std::vector<std::vector<AssetSnapshot>> &rowsPerAccount,
        YearMonth first, YearMonth last, bool loadEmptyMonthData);

    // The first and last month of a page's date filter.
    static std::pair<DateFilter, DateFilter> ensureDateRange(const DateFilter &filter);
};
