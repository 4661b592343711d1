/*
 * Sends completions and cancellations to the server first and touches the local database only once
 * it has accepted. For a completion, the selection is sorted by time, buildEntries splits the
 * amount over the bills, and the account and bills in the reply are stored. A cancellation takes
 * no rows from its reply, so _processUnBaoxiaoAssetsOn works out the revert from the local rows.
 * Both write through WriteService::stored and send the change events only after that write
 * succeeded.
 */
#include "core/baoxiao/bx_presenter_impl.h"

#include "common/money/decimal.h"
#include "core/asset/asset_data_helper.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/network/api/baoxiao_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"
#include "widgetkit/widget_kit_helper.h"

namespace bx_presenter_rules {
// Sub-bills that are not loaded count as 0, so the caller's amount then stays undiminished.
double subBillsIn(const CowBox<QList<Bill>> &subs, const QString &currency)
{
    double total = 0;
    if (!subs)
        return total;
    for (const Bill &s : *subs)
        total = Decimal::add(total, s.getMoneyInBase(currency));
    return total;
}

// Comes last in both operations, so that whoever reloads on these events finds the new rows. The
// widget refresh is not awaited and cannot delay the outcome.
void announce()
{
    EventBus::instance().sendEvent(QStringLiteral("asset.refresh_local"));
    EventBus::instance().sendEvent(QStringLiteral("bill.main_refresh_local"));
    EventBus::instance().sendEvent(QStringLiteral("bill.baoxiao_change"));
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
}

// Takes the result by value, so that the coroutine owns it across the awaits. False when the
// account write gives false, and the bills are then not written; a result with neither account nor
// bills gives true without a write.
QCoro::Task<bool> storeResult(BaoxiaoResult result)
{
    if (result.asset) {
        auto account = AssetDao().insertOrReplace(*result.asset);
        if (!co_await std::move(account))
            co_return false;
    }
    if (!result.bills.isEmpty()) {
        auto bills = BillDao().saveAll(std::vector<Bill>(result.bills.begin(), result.bills.end()));
        co_await std::move(bills);
    }
    co_return true;
}
} // namespace bx_presenter_rules

QCoro::Task<QList<Bill>> BxPresenterImpl::refresh(
    BXFilterType filterType, qint64 bookId, std::optional<QString> keyword, bool includeSubCategories)
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await BillDao().loadBaoxiao(uid, bookId, filterType, keyword, includeSubCategories);
}

// A bill of 100 with a loaded refund of 30 and a loaded record of 50 gives 20. The result can fall
// below 0, which is why buildEntries clamps it.
double BxPresenterImpl::outstandingIn(const Bill &bill, const QString &currency)
{
    double v = bill.getMoneyInBase(currency);
    if (bill.extra && bill.extra->rfds && !bill.extra->rfds->isEmpty())
        v = Decimal::sub(v, bx_presenter_rules::subBillsIn(bill.refundBills, currency));
    if (bill.type == Bill::Baoxiao && bill.extra && bill.extra->bxs && !bill.extra->bxs->isEmpty())
        v = Decimal::sub(v, bx_presenter_rules::subBillsIn(bill.baoxiaoBills, currency));
    return v;
}

QList<Bill> BxPresenterImpl::sortByTimeAsc(QList<Bill> bills)
{
    Bill::sortByTime(bills, false);
    return bills;
}

std::optional<Json> BxPresenterImpl::buildEntries(const QList<Bill> &sortedBills, double amount,
    const std::optional<CurrencyValues> &values, const QString &baseCurrency)
{
    Json entries = Json::object();
    // Returns an empty object rather than none, and keeps the index of the last bill from becoming
    // -1 below.
    if (sortedBills.isEmpty())
        return entries;
    const qsizetype last = sortedBills.size() - 1;
    // Without currency values, each bill but the last takes at most its outstanding amount and the
    // last takes whatever is left, even above its own. An amount of 100 over outstanding 30, 50
    // and 40 gives 30, 50 and 20; an amount of 150 gives 30, 50 and 70.
    if (!values) {
        double rest = amount;
        for (qsizetype i = 0; i < last; ++i) {
            const double o = std::max(0.0, outstandingIn(sortedBills[i], baseCurrency));
            // Once the rest is used up, later bills still get an entry, with a share of 0.
            const double share = std::max(0.0, std::min(o, rest));
            rest = Decimal::sub(rest, share);
            entries[toStd(QString::number(sortedBills[i].id))] = Json { { "money", share } };
        }
        entries[toStd(QString::number(sortedBills[last].id))] = Json { { "money", std::max(0.0, rest) } };
        return entries;
    }
    // The negated comparison below turns away NaN as well as 0 and negative amounts.
    const double a = values->srcValue;
    // A source amount of 0 or less gives no ratio to share the target and
    // base amounts by.
    if (!(a > 0))
        return std::nullopt;
    // Target and base value of one source unit. Source 100, target 14 and base 700 give 0.14 and
    // 7, so a first bill taking 30 gets 4.2 and 210, and a second and last one gets the remaining
    // 70, 9.8 and 490.
    const double toTarget = values->targetValue / a;
    const double toBase = values->baseValue / a;
    // What is still to be shared in each currency. The last bill takes these remainders instead of
    // products of its own, so that the parts add up to the given values.
    double rs = a;
    double rt = values->targetValue;
    double rb = values->baseValue;
    // Leaves out a bill with a negative or NaN part; an absent symbol is sent as null.
    auto put = [&](const Bill &b, double s, double t, double base) {
        if (!(s >= 0) || !(t >= 0) || !(base >= 0))
            return;
        Json curr = Json::object();
        curr["ss"] = values->srcSymbol ? Json(toStd(*values->srcSymbol)) : Json(nullptr);
        curr["sv"] = s;
        curr["ts"] = values->targetSymbol ? Json(toStd(*values->targetSymbol)) : Json(nullptr);
        curr["tv"] = t;
        curr["bs"] = values->baseSymbol ? Json(toStd(*values->baseSymbol)) : Json(nullptr);
        curr["bv"] = base;
        entries[toStd(QString::number(b.id))] = Json { { "curr", curr } };
    };
    for (qsizetype i = 0; i < last; ++i) {
        // The limit here is the bill's getRealMoney(), not outstandingIn() in the base currency as
        // in the branch above.
        double s = std::max(0.0, sortedBills[i].getRealMoney());
        s = std::max(0.0, std::min(s, rs));
        const double baseShare = Decimal::multiple(s, toBase);
        const double targetShare = Decimal::multiple(s, toTarget);
        rs = Decimal::sub(rs, s);
        rb = Decimal::sub(rb, baseShare);
        rt = Decimal::sub(rt, targetShare);
        put(sortedBills[i], s, targetShare, baseShare);
    }
    put(sortedBills[last], std::max(0.0, rs), rt, rb);
    return entries;
}

QCoro::Task<BxOutcome> BxPresenterImpl::doBaoxiao(std::optional<Asset> account, QHash<qint64, Bill> selection,
    qint64 time, std::optional<CurrencyValues> values, std::optional<QStringList> images, double amount,
    QString remark, std::optional<QStringList> tagIds)
{
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty()) {
        toast(S::login_check_not());
        co_return BxOutcome::Refused;
    }
    // A hash has no useful order, and the order matters: buildEntries fills the bills from first
    // to last and gives the remainder to the last.
    const QList<Bill> sorted = sortByTimeAsc(selection.values());
    const std::optional<Json> entries
        = buildEntries(sorted, amount, values, SessionContext::instance().baseCurrency());
    if (!entries) {
        toast(S::common_operation_failed());
        co_return BxOutcome::Refused;
    }
    // -1 tells the server that no account was chosen.
    const qint64 accountId = account ? account->assetId : -1;
    const QStringList imageKeys = images.value_or(QStringList());
    const auto reply
        = co_await BaoxiaoAPI().baoxiao(uid, accountId, time, imageKeys, *entries, remark, tagIds);
    // A successful reply without data is refused too, as there would be nothing to store.
    if (!reply.isSuccess() || !reply.data)
        co_return BxOutcome::Refused;
    const BaoxiaoResult result = *reply.data;
    // The server's account and bills, whether or not the sheet is still
    // open; a failure says so and forces a sync.
    auto write = WriteService::stored("baoxiao", bx_presenter_rules::storeResult(result));
    const Result<bool> stored = co_await std::move(write);
    if (!stored)
        co_return BxOutcome::LocalFailed;
    bx_presenter_rules::announce();
    co_return BxOutcome::Stored;
}

// Takes each record's amount back out of the account it went to, deletes the record and clears the
// mark on its bill. Balance changes gather in the working set until save(): records of 30 and 20
// in one account lower it by 50 in total.
void BxPresenterImpl::_processUnBaoxiaoAssetsOn(
    SqlConnection &c, const QList<Bill> &selected, const QString &userId, const QString &baseCurrency)
{
    c.transaction([&] {
        const QString table = BillDao().getTableName();
        AccountWorkingSet set(c, baseCurrency);
        QSet<qint64> sources;
        for (const Bill &picked : selected) {
            sources.insert(picked.id);
            // The stored row wins over the copy picked on the page, which may be out of date; the
            // copy serves only when there is no row.
            const QList<Bill> fresh = BillDao::selectBills(c, QStringLiteral("id = ?"), { picked.id });
            Bill bill = fresh.isEmpty() ? picked : fresh.first();
            // Such a bill is not rewritten, but its id is already in sources, so the sweep at the
            // end still covers it.
            if (!bill.extra || !bill.extra->bxs)
                continue;
            for (qint64 recordId : bill.extra->bxs->keys()) {
                const QList<Bill> rows = BillDao::selectBills(c, QStringLiteral("id = ?"), { recordId });
                if (rows.isEmpty())
                    continue;
                const Bill &record = rows.first();
                // A record without an account, or whose account the set does not give, changes no
                // balance but is still deleted.
                if (record.assetid > 0) {
                    if (Asset *a = set.get(record.assetid)) {
                        // The amount is put into the account's own currency before it is negated
                        // and added, since the balance is kept in that currency.
                        const double m = AssetDataHelper::getAssetMoneyFromSubBill(
                            set.currencyOf(*a), record.getCurrencyExtra(), record.money);
                        set.add(record.assetid, Decimal::sub(0, m));
                    }
                }
                c.remove(table, QStringLiteral("id = ?"), { recordId });
            }
            bill.markUnBaoxiao();
            c.insert(table, bill.toDbJson(), true);
        }
        // Writes the balances gathered above. The sweep that follows removes rows only and changes
        // no balance.
        set.save();
        // Records of these bills that the walk did not reach.
        const auto rows = c.query(table, QStringLiteral("userid = ? AND type = ?"), { userId, 21 });
        for (const Json &row : rows) {
            // Matched from the record's side, by the source id it carries: a record with bxsid 5
            // goes when bill 5 was selected.
            const auto record = BillDao().parseFromDB(row);
            if (record && record->extra && record->extra->bxsid >= 1
                && sources.contains(record->extra->bxsid))
                c.remove(table, QStringLiteral("id = ?"), { record->id });
        }
    });
}

QCoro::Task<BxOutcome> BxPresenterImpl::cancelBaoXiao(QHash<qint64, Bill> selection)
{
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty()) {
        toast(S::login_check_not());
        co_return BxOutcome::Refused;
    }
    // The ids are sent as the text of a JSON array, such as [3,7].
    Json ids = Json::array();
    const QList<Bill> selected = sortByTimeAsc(selection.values());
    for (const Bill &b : selected)
        ids.push_back(b.id);
    const auto reply = co_await BaoxiaoAPI().cancelBaoXiao(uid, dumpJsonText(ids));
    if (!reply.isSuccess())
        co_return BxOutcome::Refused;
    // Read before the job is handed over, so that the lambda carries its own copies to the
    // database thread and need not ask the session there.
    const QString base = SessionContext::instance().baseCurrency();
    // The job is a local, not a temporary of the co_await: GCC 12 destroys
    // such temporaries twice.
    auto write = DBProvider::db().run<void>(
        [selected, uid, base](SqlConnection &c) { _processUnBaoxiaoAssetsOn(c, selected, uid, base); });
    auto revert = WriteService::stored("cancel baoxiao", std::move(write));
    const Done reverted = co_await std::move(revert);
    if (!reverted)
        co_return BxOutcome::LocalFailed;
    bx_presenter_rules::announce();
    co_return BxOutcome::Stored;
}
