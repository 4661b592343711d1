/*
 * Turns stored month values into linked monthly sheets, and live account balances into one sheet
 * for the current month. load() settles the month range, reads the accounts and one rate map,
 * collects each account's rows starting one month early, and hands them to buildSheets(), which
 * groups them by month without touching the database. loadCurrentBalanceSheet() goes through
 * AssetStat instead and uses no month rows. The class holds no state, so a caller must drop
 * outdated results itself.
 */
#include "assetrecord/assettrend/asset_trend_data_loader.h"

#include "asset/asset_stat.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"

#include <QHash>

namespace trend_loader_detail {
// Each row is copied, so the sheet stays valid after the caller's rows are gone. Rows without an
// account or not in count are left out, and _addItem() drops a value of 0, so a sheet can end up
// with no items. reGroup() has to come last, as it builds the display rows and totals from what
// was filed.
std::shared_ptr<BalanceSheet> sheetOf(YearMonth ym, const std::vector<const AssetSnapshot *> &rows)
{
    auto sheet = std::make_shared<BalanceSheet>(AssetSnapshot::getDataTimeInSec(ym.year, ym.month));
    for (const AssetSnapshot *row : rows)
        if (row->asset && BalanceSheet::shouldAddInSheet(*row->asset))
            sheet->_addItem(std::make_shared<AssetSnapshot>(*row));
    sheet->reGroup();
    return sheet;
}
} // namespace trend_loader_detail

SheetList AssetTrendDataLoader::buildSheets(const std::vector<std::vector<AssetSnapshot>> &rowsPerAccount,
    YearMonth first, YearMonth last, bool loadEmptyMonthData)
{
    std::vector<QHash<QString, const AssetSnapshot *>> byMonth;
    byMonth.reserve(rowsPerAccount.size());
    for (const auto &rows : rowsPerAccount) {
        // The index points into rowsPerAccount, which must stay unchanged during the call. If an
        // account has two rows in one month, the later one in its list replaces the earlier.
        QHash<QString, const AssetSnapshot *> index;
        for (const AssetSnapshot &row : rows)
            index.insert(AssetLinePresenterImpl::monthKey(row.time), &row);
        byMonth.push_back(std::move(index));
    }
    auto collect = [&](YearMonth ym) {
        std::vector<const AssetSnapshot *> rows;
        const QString key = ym.key();
        for (const auto &index : byMonth)
            if (const AssetSnapshot *row = index.value(key, nullptr))
                rows.push_back(row);
        return rows;
    };
    SheetList sheets;
    std::shared_ptr<BalanceSheet> previous;
    for (YearMonth ym = first; ym <= last; ym = ym.next()) {
        const auto rows = collect(ym);
        // The month before the range is built only as a base for comparison and is not returned.
        if (ym == first)
            previous = trend_loader_detail::sheetOf(first.previous(), collect(first.previous()));
        // previous stays put over a skipped month: with rows in January and March only, March
        // links to January.
        if (rows.empty() && !loadEmptyMonthData)
            continue;
        auto sheet = trend_loader_detail::sheetOf(ym, rows);
        sheet->lastSheet = previous;
        sheets.push_back(sheet);
        previous = sheet;
    }
    return sheets;
}

QCoro::Task<SheetList> AssetTrendDataLoader::load(
    DateFilter firstMonth, DateFilter lastMonth, bool loadEmptyMonthData)
{
    YearMonth last = YearMonth::of(lastMonth);
    // In mid-May a range up to December is cut to April; a range of May alone then has last before
    // first and yields an empty list.
    if (lastMonth.getEndDayInSec() > nowSeconds())
        last = YearMonth::of(nowSeconds()).previous();
    const YearMonth first = YearMonth::of(firstMonth);
    if (last < first)
        co_return SheetList {};
    const QString userId = SessionContext::instance().loginUserId();
    const std::vector<Asset> accounts = co_await AssetDao().listAllAssets(userId, -1, std::nullopt, true, 1);
    const CurrencyPriceMap rateMap = co_await CurrencyConvertor::loadCurrencyMap(accounts);
    const DateFilter prevMonth = first.previous().filter();
    const DateFilter lastFilter = last.filter();
    std::vector<std::vector<AssetSnapshot>> rows;
    rows.reserve(accounts.size());
    for (const Asset &account : accounts)
        rows.push_back(
            co_await AssetLinePresenterImpl::getSnapListOfAsset(rateMap, account, prevMonth, lastFilter));
    co_return buildSheets(rows, first, last, loadEmptyMonthData);
}

QCoro::Task<std::shared_ptr<BalanceSheet>> AssetTrendDataLoader::loadCurrentBalanceSheet()
{
    const QString userId = SessionContext::instance().loginUserId();
    const std::vector<Asset> accounts = co_await AssetDao().listAllAssets(userId, 0, std::nullopt, true, 1);
    CurrencyPriceMap rates = co_await CurrencyConvertor::loadCurrencyMap(accounts);
    std::vector<AssetGroup> groups = co_await AssetGroupDao().listAllGroups(userId);
    AssetStat stat;
    AssetStat::Options options;
    options.customGroups = std::move(groups);
    options.priceMap = std::make_shared<const CurrencyPriceMap>(std::move(rates));
    stat.setAssetList(accounts, 0, true, true, options);
    const YearMonth now = YearMonth::of(nowSeconds());
    co_return std::make_shared<BalanceSheet>(BalanceSheet::newSheetFromAssetStat(stat, now.year, now.month));
}

std::pair<DateFilter, DateFilter> AssetTrendDataLoader::ensureDateRange(const DateFilter &filter)
{
    // With both bounds set, 10 March to 5 May becomes the whole months March and May.
    if (filter.start && filter.end)
        return { YearMonth::of(toSeconds(*filter.start)).filter(),
            YearMonth::of(toSeconds(*filter.end)).filter() };
    const DateFilter first = YearMonth::of(filter.getStartDayInSec()).filter();
    // An all-time filter ends with the current month instead of its own end day.
    const DateFilter last = filter.isAll() ? YearMonth::of(nowSeconds()).filter()
                                           : YearMonth::of(filter.getEndDayInSec()).filter();
    return { first, last };
}
