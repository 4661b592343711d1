/*
 * Reads currency rows into price maps, renews them from the server and converts amounts into the
 * base currency. A map comes from loadCurrencyMap or priceMapOf and goes to startConvert, which
 * returns a newer one or nothing; getCurrencyPrice and convertMoneyToBase then read from it. A
 * price of 0 stands for an unknown rate throughout. loadCurrency is a separate path that fetches
 * up to three rows for a single conversion.
 */
#include "currency/currency_convertor.h"
#include "core/network/request_origin.h"

#include "common/money/decimal.h"
#include "core/functions.h"
#include "core/network/api/currency_api.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "currency/currency_manage_presenter_impl.h"
#include "database/currency_dao.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>

namespace {
// Set by startConvert for the length of a refresh. It is a plain bool, so it guards coroutines
// that take turns on one thread, not parallel threads.
bool g_inFlight = false;
// Wait in milliseconds before loadCurrency reads the table; 0 or less skips it.
int g_loadDelayMs = 200;

QString baseCode()
{
    return SessionContext::instance().baseCurrency();
}

// A table failure reads as a missing row; it is logged by tableResult.
QCoro::Task<std::optional<Currency>> readRow(QString code)
{
    CurrencyDao dao; // outlives the read: the lookup resumes on it
    auto find = tableResult(dao.findById(code));
    const Result<std::optional<Currency>> row = co_await std::move(find);
    co_return row ? row.value() : std::nullopt;
}
} // namespace

// Rejects NaN, infinities, zero and negative numbers, so a price that passes can serve as a
// divisor.
bool CurrencyConvertor::usablePrice(double price)
{
    return std::isfinite(price) && price > 0;
}

bool CurrencyConvertor::inFlight()
{
    return g_inFlight;
}

void CurrencyConvertor::setLoadDelayForTest(int ms)
{
    g_loadDelayMs = ms;
}

void CurrencyConvertor::resetForTest()
{
    g_inFlight = false;
    g_loadDelayMs = 200;
}

QCoro::Task<CurrencyPriceMap> CurrencyConvertor::loadCurrencyMap(std::vector<Asset> assets)
{
    const QString base = baseCode();
    CurrencyPriceMap map;
    for (const Asset &a : assets) {
        // An absent and an empty currency code both count as the base currency.
        const QString code = a.currency && !a.currency->isEmpty() ? *a.currency : base;
        if (map.contains(code))
            continue;
        // The code is entered even when no row was found, because needConvert looks for such empty
        // entries to ask for a refresh.
        map.put(code, co_await readRow(code));
    }
    if (!map.contains(base))
        map.put(base, co_await readRow(base));
    co_return map;
}

QCoro::Task<CurrencyPriceMap> CurrencyConvertor::priceMapOf(std::vector<Currency> rows)
{
    const QString base = baseCode();
    CurrencyPriceMap map;
    for (Currency &c : rows) {
        // The code is copied out first, since the row is moved from on the next line.
        const QString code = c.symbol;
        map.put(code, std::move(c));
    }
    // Without the base row every price would be divided by 1.
    if (!map.contains(base))
        map.put(base, co_await readRow(base));
    co_return map;
}

bool CurrencyConvertor::needConvert(const CurrencyPriceMap *map)
{
    // Without a map there are no codes to price, so nothing calls for a refresh.
    if (!map)
        return false;
    const QString base = baseCode();
    for (const auto &[code, row] : map->entries()) {
        // The base currency needs no rate: without its table row (offline,
        // never fetched) the totals would wait for a conversion forever.
        if (code == base)
            continue;
        if (!row || !usablePrice(row->baseprice))
            return true;
    }
    return false;
}

// Returns nothing if a refresh is already running, if none is due, or if it failed; the caller's
// map stays valid in each case.
QCoro::Task<std::optional<CurrencyPriceMap>> CurrencyConvertor::startConvert(CurrencyPriceMap map)
{
    if (g_inFlight)
        co_return std::nullopt;
    if (!needConvert(&map) && !CurrencyManagePresenterImpl::needRefreshData())
        co_return std::nullopt;
    // No co_await stands between the test of the flag and this line, so a second caller on the
    // same thread cannot slip in.
    g_inFlight = true;
    std::optional<CurrencyPriceMap> out;
    try {
        out = co_await refreshRates(std::move(map));
    } catch (...) {
        // Without this reset an exception would leave the flag set, and later calls would return
        // at once with nothing.
        g_inFlight = false;
        throw;
    }
    g_inFlight = false;
    co_return out;
}

QCoro::Task<std::optional<CurrencyPriceMap>> CurrencyConvertor::refreshRates(CurrencyPriceMap map)
{
    const QString uid = SessionContext::instance().loginUserId();
    // The lambda refers to uid, which lives in the coroutine frame and so outlasts the awaited
    // request.
    const APIResult<QList<Currency>> result
        = co_await BackgroundRequests::run([&] { return CurrencyAPI().list(uid); });
    if (!result.isSuccess())
        co_return std::nullopt;
    const QList<Currency> list = result.data.value_or(QList<Currency>());
    std::vector<Currency> rows(list.begin(), list.end());
    auto store = CurrencyManagePresenterImpl::storeServerList(std::move(rows));
    const Result<std::vector<Currency>> stored = co_await std::move(store);
    if (!stored)
        co_return std::nullopt;
    // Uses the rows that storeServerList handed back rather than the downloaded ones.
    co_return _doConvertInner(map, QList<Currency>(stored.value().begin(), stored.value().end()));
}

// Rebuilds the map for the codes it already held; other listed currencies are ignored. A code that
// is neither listed nor usably priced is left out.
CurrencyPriceMap CurrencyConvertor::_doConvertInner(const CurrencyPriceMap &map, const QList<Currency> &list)
{
    CurrencyPriceMap out;
    for (const auto &[code, row] : map.entries()) {
        const auto it = std::find_if(
            list.begin(), list.end(), [&code = code](const Currency &c) { return c.symbol == code; });
        if (it != list.end()) {
            out.put(code, *it);
            continue;
        }
        toast(QString::fromLatin1(kUnlistedToast) + code);
        // Dropping the row would convert the account at 0; its last known
        // price is better, marked so screens can say it is no longer updated.
        if (row && usablePrice(row->baseprice)) {
            out.put(code, row);
            out.markUnlisted(code);
        }
    }
    return out;
}

// The base currency is worth 1 whatever the map holds. Other prices are divided by the base row's
// price: 6 for the code and 1.5 for the base give 4.
double CurrencyConvertor::getCurrencyPrice(const CurrencyPriceMap *map, const QString &code)
{
    const QString base = baseCode();
    if (code == base)
        return 1;
    if (!map)
        return 0;
    double divisor = 1;
    if (const auto baseRow = map->row(base)) {
        // A base row without a usable price would give an infinite rate.
        if (!usablePrice(baseRow->baseprice))
            return 0;
        divisor = baseRow->baseprice;
    }
    const auto row = map->row(code);
    if (!row || !usablePrice(row->baseprice))
        return 0;
    const double price = row->baseprice / divisor;
    return std::isfinite(price) ? price : 0;
}

// Amounts without a usable rate add 0 to the total. For example, 10 units at a rate of 4 plus 5 in
// the base currency give 45.
double CurrencyConvertor::convertMoneyToBase(const CurrencyPriceMap *map, const CurrencyMoneyMap &money)
{
    if (!map || map->empty())
        return 0;
    double total = 0;
    for (const auto &[code, amount] : money)
        total = Decimal::add(total, Decimal::multiple(amount, getCurrencyPrice(map, code)));
    return total;
}

QCoro::Task<CurrencyRows> CurrencyConvertor::loadCurrency(
    std::optional<QString> source, std::optional<QString> target, std::optional<QString> third)
{
    CurrencyRows rows;
    if (!source || !target)
        co_return rows;
    if (g_loadDelayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(g_loadDelayMs));
    rows.source = co_await readRow(*source);
    rows.target = co_await readRow(*target);
    // A third code equal to the target reuses its row and saves a read.
    if (third && *third == *target)
        rows.third = rows.target;
    else if (third)
        rows.third = co_await readRow(*third);
    // A missing third row alone does not lead to a server request.
    if (rows.source && rows.target)
        co_return rows;
    // Lives in the coroutine frame, so it outlasts the load awaited on it.
    CurrencyManagePresenterImpl presenter;
    const Result<std::vector<Currency>> fetched = co_await presenter.loadFromAPI();
    if (!fetched)
        co_return rows;
    // Server rows also replace those found in the table, so that prices divided by each other come
    // from the same list where possible.
    for (const Currency &c : fetched.value()) {
        if (c.symbol == *source)
            rows.source = c;
        if (c.symbol == *target)
            rows.target = c;
        if (third && c.symbol == *third)
            rows.third = c;
    }
    co_return rows;
}
