/*
 * Loads the trend page's sheets from the local table and, on request, refreshes that table from
 * the server and loads again. refreshFromDB() and refreshFromAPI() each take a new requestSeq
 * number, and _loadFromDB() works under the number it is given. After a wait the code checks that
 * the presenter still exists and that its number is the latest before it changes members, so a
 * slower, older request cannot overwrite newer sheets.
 */
#include "assetrecord/assettrend/asset_trend_presenter.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/network/api/asset_line_api.h"
#include "core/session/session_context.h"
#include "database/asset_snapshot_dao.h"

#include <QPointer>
#include <algorithm>

AssetTrendPresenter::AssetTrendPresenter(std::shared_ptr<BalanceSheet> sheet, QObject *parent)
    : Presenter(parent)
    , dateFilter(DateFilter::newYearFilter(fromSeconds(nowSeconds()).date().year()))
    , _sheet(std::move(sheet))
{
}

// Header rows carry no snapshot and are passed over. An account worth 0 in a month is not seen for
// that month, since sheets do not file it.
bool AssetTrendPresenter::holdsDebtLoanWithoutEndDate(const SheetList &sheets)
{
    for (const auto &sheet : sheets)
        for (const BalanceSheetItemWrapper &item : sheet->items) {
            if (!item.snap || !item.snap->asset)
                continue;
            const Asset &a = *item.snap->asset;
            if (a.isDebtLoan() && a.isFinished() && (!a.extra || !a.extra->ftime))
                return true;
        }
    return false;
}

void AssetTrendPresenter::setLoading(int n, bool on)
{
    if (!_isLatestRequest(n))
        return;
    loading = on;
    if (onChanged)
        onChanged();
}

QCoro::Task<> AssetTrendPresenter::refreshFromDB(bool fromServer)
{
    QPointer<AssetTrendPresenter> self = this;
    const int n = ++requestSeq;
    setLoading(n, true);
    std::exception_ptr error;
    try {
        co_await _loadFromDB(fromServer, n);
    } catch (...) {
        // Held back so that loading is switched off before the caller sees the error.
        error = std::current_exception();
    }
    // After a server refresh this does nothing: refreshFromAPI() took a higher number and clears
    // loading itself.
    if (self)
        self->setLoading(n, false);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> AssetTrendPresenter::_loadFromDB(bool fromServer, int n)
{
    QPointer<AssetTrendPresenter> self = this;
    const auto [first, last] = AssetTrendDataLoader::ensureDateRange(dateFilter);
    SheetList list = co_await AssetTrendDataLoader::load(first, last);
    if (!self || !_isLatestRequest(n))
        co_return;
    const qint64 now = nowSeconds();
    const bool inRange = first.getStartDayInSec() <= now && now <= last.getEndDayInSec();
    std::shared_ptr<BalanceSheet> sheet = _sheet;
    if (!sheet && inRange) {
        sheet = co_await AssetTrendDataLoader::loadCurrentBalanceSheet();
        if (!self || !_isLatestRequest(n))
            co_return;
    }
    // The loader stops at last month for a range ending after now, so the current month's sheet is
    // appended here.
    if (sheet && inRange) {
        if (!list.empty())
            sheet->lastSheet = list.back();
        list.push_back(sheet);
    }
    // Once set, the flag is not cleared by a later load, whatever its range holds.
    if (!hasDebtLoanWithoutEndDate)
        hasDebtLoanWithoutEndDate = holdsDebtLoanWithoutEndDate(list);
    std::reverse(list.begin(), list.end());
    sheets = std::move(list);
    if (onChanged)
        onChanged();
    if (fromServer)
        co_await refreshFromAPI();
}

QCoro::Task<> AssetTrendPresenter::refreshFromAPI()
{
    QPointer<AssetTrendPresenter> self = this;
    const int n = ++requestSeq;
    setLoading(n, true);
    const QString userId = SessionContext::instance().loginUserId();
    std::exception_ptr error;
    try {
        auto call = serverResult([userId] { return AssetLineAPI().list(userId); });
        auto reply = co_await std::move(call);
        // A failed or outdated reply leaves the local table and the sheets as they are.
        if (self && _isLatestRequest(n) && reply) {
            std::vector<Json> maps;
            for (const AssetSnapshot &s : reply.value())
                maps.push_back(s.toJson());
            co_await AssetSnapshotDao().replaceAllForUser(userId, std::move(maps));
            // The reload keeps the same number, and false stops it from asking the server again.
            if (self && _isLatestRequest(n))
                co_await _loadFromDB(false, n);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        self->setLoading(n, false);
    if (error)
        std::rethrow_exception(error);
}
