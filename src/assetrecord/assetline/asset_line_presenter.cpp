/*
 * Rebuilds an account's month-end balances from its bills and stored snapshots.
 * getSnapListOfAsset() reads both from the database and passes them to _convertSnapshots(), which
 * takes net flows from monthFlows() and walks the months in order with one running balance. Months
 * are matched everywhere by the YearMonth key, so bills, snapshots and the loop must all build it
 * the same way.
 */
#include "assetrecord/assetline/asset_line_presenter.h"

#include "bean/billlist/range_bill_list_month.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"

#include <QHash>

YearMonth YearMonth::of(qint64 seconds)
{
    const QDate d = fromSeconds(seconds).date();
    return { d.year(), d.month() };
}

QString YearMonth::key() const
{
    return QString::number(year) + u'_' + QString::number(month);
}

// Lets RangeBillListMonth group the bills by month, then nets the totals of each group. Months
// without bills get no entry, which the caller reads as 0. `oldest` must not be null; it receives
// the earliest group time, or 0 when there are no bills.
QHash<QString, double> AssetLinePresenterImpl::monthFlows(
    const Asset &account, const QList<Bill> &bills, qint64 *oldest)
{
    QHash<QString, double> flows;
    *oldest = 0;
    if (bills.isEmpty())
        return flows;
    RangeBillListMonth list(account);
    list.refresh(bills);
    for (const BillListRow &row : list.items()) {
        // Only group rows carry month totals, and the cast below relies on this check.
        if (!row.isGroup())
            continue;
        const auto *group = static_cast<const BillGroupMonth *>(row.group);
        const StatSet &s = group->statSet;
        const double in = Decimal::addM({ s.incomeIn, s.baoxiaoIn, s.refundIn, s.transferIn,
            s.creditHuanKuanIn, s.zhaiwuDebtIn, s.zhaiwuShouKuanIn, s.zhaiwuLixiInflow });
        const double out = Decimal::addM({ s.spendOut, s.baoxiaoOut, s.transferOut, s.transferFeeOut,
            s.creditHuanKuanOut, s.zhaiwuLoanOut, s.zhaiwuHuanKuanOut, s.zhaiwuLixiOutflow });
        flows.insert(monthKey(group->time), Decimal::sub(in, out));
        if (*oldest == 0 || group->time < *oldest)
            *oldest = group->time;
    }
    return flows;
}

std::vector<AssetSnapshot> AssetLinePresenterImpl::_convertSnapshots(const CurrencyPriceMap &rateMap,
    const Asset &account, const std::vector<AssetSnapshot> &stored, const QList<Bill> &bills,
    const DateFilter &firstMonth, const DateFilter &lastMonth)
{
    QHash<QString, AssetSnapshot> storedByMonth;
    for (const AssetSnapshot &s : stored)
        storedByMonth.insert(monthKey(s.time), s); // the one read last wins

    const double initMoney = account.extra && account.extra->initmoney ? *account.extra->initmoney : 0;
    const qint64 createTime = account.createtime;
    qint64 firstBillTime = 0;
    const QHash<QString, double> flows = monthFlows(account, bills, &firstBillTime);
    // Bills can be dated before the account was created; starting at the earlier of the two keeps
    // them in the balance.
    const YearMonth start
        = YearMonth::of(firstBillTime > 0 && firstBillTime < createTime ? firstBillTime : createTime);
    const YearMonth createMonth = YearMonth::of(createTime);

    YearMonth first = YearMonth::of(firstMonth);
    YearMonth last = YearMonth::of(lastMonth);
    // A finished debt or loan gets no rows after the month it was finished in.
    if (account.isDebtLoan() && account.isFinished() && account.extra && account.extra->ftime) {
        const qint64 ftime = *account.extra->ftime;
        if (ftime > 0 && ftime < lastMonth.getEndDayInSec())
            last = YearMonth::of(ftime);
    }

    const QString base = SessionContext::instance().baseCurrency();
    const QString currency = account.currency.value_or(QString()).isEmpty() ? base : *account.currency;
    const bool inBase = currency == base;

    std::vector<AssetSnapshot> rows;
    double running = 0;
    // The walk begins at the account's start even when the requested range begins later, because
    // each balance builds on the one before. If the start lies after `last`, the result is empty.
    for (YearMonth ym = start; ym <= last; ym = ym.next()) {
        const QString key = ym.key();
        double flow = flows.value(key, 0);
        // Initial money counts as flow of the creation month. Created in March with 100 and a
        // March flow of 50, the balance is 150.
        if (ym == createMonth)
            flow = Decimal::add(flow, initMoney);
        const auto storedRow = storedByMonth.constFind(key);
        const bool hasStored = storedRow != storedByMonth.constEnd();
        // A stored value replaces the balance and later months go on from it. After 150 in March,
        // an April flow of -30 gives 120; with 200 stored for April, a May flow of 10 gives 210.
        running = hasStored ? storedRow->value : Decimal::add(running, flow);
        std::optional<double> valueInBase;
        // Left unset for an account in the base currency; without any rates a foreign balance
        // converts to 0.
        if (!inBase)
            valueInBase = rateMap.empty()
                ? 0.0
                : CurrencyConvertor::convertMoneyToBase(&rateMap, { { currency, running } });
        // Skipped only after the running balance is updated, so months before the range still
        // count towards it.
        if (ym < first)
            continue;
        if (hasStored) {
            AssetSnapshot row = *storedRow;
            row.valueInBase = valueInBase;
            // The flow comes from the bills even here, so it need not equal the step between two
            // stored values.
            row.diff = flow;
            if (!row.asset)
                row.asset = account;
            rows.push_back(std::move(row));
            continue;
        }
        AssetSnapshot row;
        row.time = AssetSnapshot::getDataTimeInSec(ym.year, ym.month);
        row.dataid = AssetSnapshot::newDataId(account.assetId, row.time);
        row.assetid = account.assetId;
        row.userid = account.userid;
        row.value = running;
        row.diff = flow;
        row.valueInBase = valueInBase;
        row.asset = account;
        // Marks the value as derived, which lets AssetLineState recompute it when an earlier month
        // is edited.
        row.isCalculated = true;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The arguments are taken by value because the coroutine still uses them after its suspensions.
QCoro::Task<std::vector<AssetSnapshot>> AssetLinePresenterImpl::getSnapListOfAsset(
    CurrencyPriceMap rateMap, Asset account, DateFilter firstMonth, DateFilter lastMonth)
{
    const QString userId = SessionContext::instance().loginUserId();
    const QList<Bill> bills = co_await BillDao().listByAsset(userId, account.assetId);
    const std::vector<Json> maps = co_await AssetSnapshotDao().loadByAsset(userId, account, nowSeconds());
    const std::vector<AssetSnapshot> stored = AssetSnapshot::readAll(maps);
    co_return _convertSnapshots(rateMap, account, stored, bills, firstMonth, lastMonth);
}
