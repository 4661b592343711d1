#pragma once

#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/filter/date_filter.h"
#include "common/records/bill.h"
#include "currency/currency_price_map.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <vector>

// A local calendar month; compares in calendar order.
struct YearMonth {
    int year = 1970;
    int month = 1;

    static YearMonth of(qint64 seconds);
    static YearMonth of(const DateFilter &monthFilter) { return { monthFilter.year, monthFilter.month }; }
    YearMonth next() const { return month == 12 ? YearMonth { year + 1, 1 } : YearMonth { year, month + 1 }; }
    YearMonth previous() const
    {
        return month == 1 ? YearMonth { year - 1, 12 } : YearMonth { year, month - 1 };
    }
    DateFilter filter() const { return DateFilter::create(year, month); }
    // "2024_3": the local year, "_" and the unpadded month.
    QString key() const;
    int ordinal() const { return year * 12 + month - 1; }
    bool operator==(const YearMonth &o) const { return year == o.year && month == o.month; }
    bool operator<(const YearMonth &o) const { return ordinal() < o.ordinal(); }
    bool operator<=(const YearMonth &o) const { return ordinal() <= o.ordinal(); }
};

// The month-end balances of one account: its bills replayed month by month
// from its start, the initial money added in its creation month, and a
// stored snapshot replacing the running balance of its month.
class AssetLinePresenterImpl {
public:
    // The month key of a time.
    static QString monthKey(qint64 seconds) { return YearMonth::of(seconds).key(); }

    // Rows from `firstMonth` to `lastMonth`, oldest first, from the user's
    // bills and stored snapshots of the account.
    static QCoro::Task<std::vector<AssetSnapshot>> getSnapListOfAsset(
        CurrencyPriceMap rateMap, Asset account, DateFilter firstMonth, DateFilter lastMonth);

    // The computation behind it; `rateMap` may be empty.
    static std::vector<AssetSnapshot> _convertSnapshots(const CurrencyPriceMap &rateMap, const Asset &account,
        const std::vector<AssetSnapshot> &stored, const QList<Bill> &bills, const DateFilter &firstMonth,
        const DateFilter &lastMonth);

    // Inflow minus outflow through the account, per month key, rounded.
    static QHash<QString, double> monthFlows(const Asset &account, const QList<Bill> &bills, qint64 *oldest);
};
