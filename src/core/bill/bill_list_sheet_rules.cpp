/*
 * Selects the bills behind a statistics figure and adds up an account's flows. Each loader works
 * out a time range, chooses a row predicate from the static keep rules and awaits a DAO read
 * through tableResult. Most go through one shared helper that fills the list options; the account,
 * category and member reads call their own DAO methods. Titles, sorting and flow sums are separate
 * pure helpers with no shared state.
 */
#include "core/bill/bill_list_sheet_rules.h"

#include "core/presenter/presenter.h"
#include "database/bill_dao.h"

#include <cmath>

QString BillListSheetRules::titleWithCount(const QString &title, int count)
{
    // A count of 4 leaves the title alone, while 12 turns "Food" into "Food (12)". The limit
    // matches the one in showsSortSwitch.
    if (count < 5)
        return title;
    return title + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

void BillListSheetRules::sort(QList<Bill> &bills, bool byMoney)
{
    if (byMoney)
        Bill::sortByMoney(bills);
    else
        Bill::sortByTime(bills, true);
}

int BillListSheetRules::flagMode(double notBudgetMoney, double notCountMoney, int initialTab)
{
    const bool budget = notBudgetMoney != 0;
    const bool count = notCountMoney != 0;
    // The initial tab matters only when both amounts are non-zero; otherwise the one with an
    // amount wins, and two zeros give the not-counted mode.
    if (budget && count)
        return initialTab != 0 ? kFlagNotBudget : kFlagNotCount;
    return budget ? kFlagNotBudget : kFlagNotCount;
}

bool BillListSheetRules::keepFlagged(const Bill &bill, int flagMode)
{
    return flagMode == kFlagNotBudget ? bill.isNotBudget() : bill.isNotCount();
}

bool BillListSheetRules::keepInCategory(const Bill &bill)
{
    return bill.type != Bill::BaoxiaoRecord && bill.type != Bill::BaoxiaoPack;
}

bool BillListSheetRules::keepOfKind(const Bill &bill, int kind)
{
    // Other means anything but spending and income, transfers and refunds included. Any other kind
    // is compared directly with the bill type, so the kind constants must stay equal to the type
    // numbers.
    if (kind == kKindOther)
        return bill.type != Bill::Spend && bill.type != Bill::Income;
    return bill.type == kind;
}

bool BillListSheetRules::refundExceedsCost(const Bill &bill)
{
    if (!bill.extra)
        return false;
    if (!bill.isAllSpend() && bill.type != Bill::Baoxiao)
        return false;
    // The comparison is strict: 120 refunded on a cost of 100 is kept, while exactly 100 is not.
    return bill.getTotalRefundMoneyStat() > bill.getMoneyInBase();
}

bool BillListSheetRules::keepOfType(const Bill &bill, int billType, bool excludeNotCount)
{
    return bill.type == billType && !(excludeNotCount && bill.isNotCount());
}

bool BillListSheetRules::keepWithTransfee(const Bill &bill, bool isFee)
{
    if (!bill.extra)
        return false;
    // The sign tells the two lists apart: 3 is listed as a fee, -3 only when isFee is false, and 0
    // in neither.
    const double fee = bill.extra->transfee;
    return isFee ? fee > 0 : fee < 0;
}

BillListSheetRules::Flow BillListSheetRules::assetFlow(const StatSet &s, std::optional<double> initValue)
{
    Flow f;
    f.inflow = s.incomeIn + s.baoxiaoIn + s.refundIn + s.transferIn + s.creditHuanKuanIn + s.zhaiwuDebtIn
        + s.zhaiwuShouKuanIn + s.zhaiwuLixiInflow;
    f.outflow = s.spendOut + s.baoxiaoOut + s.transferOut + s.transferFeeOut + s.creditHuanKuanOut
        + s.zhaiwuLoanOut + s.zhaiwuHuanKuanOut + s.zhaiwuLixiOutflow;
    // A negative initial amount joins the outflow by its size, so -200 adds 200 there and leaves
    // the inflow unchanged. Without a value the sums are the set's parts alone.
    if (initValue) {
        if (*initValue > 0)
            f.inflow += *initValue;
        else if (*initValue < 0)
            f.outflow += std::abs(*initValue);
    }
    return f;
}

double BillListSheetRules::initValueOf(const Asset &asset)
{
    return asset.extra ? asset.extra->initmoney.value_or(0) : 0;
}

namespace {
BillTimeRange plainRange(const DateFilter &date)
{
    return { date.getStartDayInSec(), date.getEndDayInSec() };
}

QCoro::Task<QList<Bill>> byTime(BillListQuery q, BillTimeRange range, BillPredicate keep, bool parents)
{
    ListByTimeOptions o;
    o.currency = q.currency;
    o.dbFilter = std::move(keep);
    o.loadParentCategory = parents;
    co_return co_await BillDao().listByTime(q.userId, q.bookIds, range, std::move(o));
}

// Unlike plainRange, this takes the book's configuration into account when it turns the period
// into seconds.
BillTimeRange bookRange(const BillListQuery &q)
{
    const auto r = BookConfig::getTimeRangeByDateFilter(q.date, q.bookConfig);
    return { r[0], r[1] };
}
} // namespace

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadByAsset(
    QString userId, qint64 assetId, DateFilter date)
{
    // Every book's bills of the account; no book or currency filter.
    co_return co_await tableResult(
        BillDao().listByAsset(std::move(userId), assetId, date.getStartDayInSec(), date.getEndDayInSec()));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadFlagged(BillListQuery query, int flagMode)
{
    // The range is taken before the query is moved. Computed inside the call, it could read a
    // moved-from query, because the order in which arguments are evaluated is not fixed.
    const BillTimeRange range = bookRange(query);
    co_return co_await tableResult(byTime(
        std::move(query), range, [flagMode](const Bill &b) { return keepFlagged(b, flagMode); }, false));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadByCategory(
    BillListQuery query, Category category, std::optional<BookConfig> bookConfig, bool withSubCategories)
{
    // The range follows the bookConfig argument, not the one inside the query, and the book comes
    // from the category, so the query's book list plays no part. A category without an id is read
    // as -1.
    const auto r = BookConfig::getTimeRangeByDateFilter(query.date, bookConfig);
    co_return co_await tableResult(BillDao().listByCategory(query.userId, category.bookId,
        category.id.value_or(-1), BillTimeRange { r[0], r[1] }, withSubCategories, query.currency,
        &BillListSheetRules::keepInCategory));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadByDate(BillListQuery query)
{
    // The plain range of the period, without a book's custom month start.
    const BillTimeRange range = plainRange(query.date);
    co_return co_await tableResult(byTime(std::move(query), range, {}, true));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadByMember(
    BillListQuery query, QString memberId, int kind)
{
    // The query is not moved here, so computing its range among the arguments is fine. The
    // predicate captures the kind by value, so it does not depend on this frame.
    co_return co_await tableResult(BillDao().listByMember(query.userId, std::move(memberId), bookRange(query),
        query.bookIds, query.currency, [kind](const Bill &b) { return keepOfKind(b, kind); }));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadRefundDiff(BillListQuery query)
{
    // As in loadFlagged, the range must be ready before the query is moved away.
    const BillTimeRange range = bookRange(query);
    co_return co_await tableResult(
        byTime(std::move(query), range, &BillListSheetRules::refundExceedsCost, true));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadByType(
    BillListQuery query, int billType, bool excludeNotCount)
{
    const BillTimeRange range = bookRange(query);
    // Both captures are copies, since the predicate is carried into another coroutine.
    co_return co_await tableResult(byTime(
        std::move(query), range,
        [billType, excludeNotCount](const Bill &b) { return keepOfType(b, billType, excludeNotCount); },
        false));
}

QCoro::Task<Result<QList<Bill>>> BillListSheetRules::loadWithTransfee(BillListQuery query, bool isFee)
{
    const BillTimeRange range = bookRange(query);
    co_return co_await tableResult(byTime(
        std::move(query), range, [isFee](const Bill &b) { return keepWithTransfee(b, isFee); }, true));
}
