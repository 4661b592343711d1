/*
 * Holds the editable month rows of one account's balance line and drives loading, adjusting,
 * saving and resetting them. load() fills the rows, typeValue() changes one and carries the change
 * forward, and doSave() or doReset() sends the result through WriteService. A row's isCalculated
 * flag ties these together: false means a stored or typed value that edits elsewhere leave alone,
 * true a value derived from the row before. After each suspension the coroutines check that the
 * object still exists before they touch its members.
 */
#include "assetrecord/assetline/asset_line_state.h"

#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_line_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "currency/currency_convertor.h"
#include "database/asset_snapshot_dao.h"

#include <QPointer>

AssetLineState::AssetLineState(Asset account, QObject *parent)
    : Presenter(parent)
    , account(std::move(account))
{
    lastYear = YearMonth::of(nowSeconds()).year;
    // Both ends count, so the default range is five years: 2020 to 2024 when the current year is
    // 2024.
    firstYear = lastYear - 4;
}

AssetLineState::Window AssetLineState::windowOf(int firstYear, int lastYear)
{
    const YearMonth now = YearMonth::of(nowSeconds());
    Window w;
    w.firstMonth = DateFilter::create(firstYear, 1);
    // The current month has no month-end balance yet, so the range stops at the month before and a
    // realtime row stands for now. In January that is last December; if firstYear is also the
    // current year, no month rows are left.
    if (lastYear == now.year) {
        w.lastMonth = now.previous().filter();
        w.realtimeDue = true;
    } else {
        w.lastMonth = DateFilter::create(lastYear, 12);
    }
    return w;
}

bool AssetLineState::keepsRealtimeRow(const Asset &account, const DateFilter &lastMonth)
{
    if (!account.isDebtLoan() || !account.isFinished() || !account.extra || !account.extra->ftime)
        return true;
    const qint64 ftime = *account.extra->ftime;
    if (ftime <= 0)
        return true;
    // The realtime row stays when the account finished in the last month of the range or later.
    // With May as the last month, finishing in April drops it and finishing in May keeps it.
    return !(YearMonth::of(ftime) < YearMonth::of(lastMonth));
}

// Only stores the range; the rows stay as they are until load() runs.
void AssetLineState::setYears(int first, int last)
{
    firstYear = first;
    lastYear = last;
}

QCoro::Task<> AssetLineState::load()
{
    QPointer<AssetLineState> self = this;
    // Each call takes a new number, so when the years change during a load, the older one finds a
    // different number and leaves without touching the rows.
    const int n = ++_loadSeq;
    const Window w = windowOf(firstYear, lastYear);
    const Asset a = account;
    loadFailed = false;
    try {
        CurrencyPriceMap rates;
        if (!a.isBaseCurrency()) {
            std::vector<Asset> one { a };
            rates = co_await CurrencyConvertor::loadCurrencyMap(std::move(one));
        }
        std::vector<AssetSnapshot> list
            = co_await AssetLinePresenterImpl::getSnapListOfAsset(rates, a, w.firstMonth, w.lastMonth);
        // The pointer is tested first because _loadSeq is a member and cannot be read once the
        // object is gone.
        if (!self || n != _loadSeq)
            co_return;
        if (w.realtimeDue && keepsRealtimeRow(a, w.lastMonth))
            list.push_back(AssetSnapshot::newRealtimeSnap(a));
        rows = std::move(list);
        unsaved.clear();
        loaded = true;
    } catch (const std::exception &) {
        if (!self || n != _loadSeq)
            co_return;
        // The earlier rows stay in place after a failure.
        loadFailed = true;
    }
    changed();
}

void AssetLineState::startAdjust()
{
    if (isAdjusting)
        return;
    isAdjusting = true;
    changed();
}

bool AssetLineState::typeValue(int index, double typed)
{
    if (index < 0 || index >= int(rows.size()) || rows[index].isRealtimeValue)
        return false;
    AssetSnapshot &row = rows[index];
    // Retyping the value already shown is not an edit.
    if (typed == row.adjustedValue.value_or(row.value))
        return false;
    row.adjustedValue = typed;
    // From here on the row is a fixed point: collectForSave() picks it up and edits to earlier
    // months no longer overwrite it.
    row.isCalculated = false;
    hasEdits = true;
    unsaved.insert(row.dataid);
    // Has to follow the assignment above, since the carrying forward starts from this row's
    // adjustedValue.
    _onAdjustValue(index);
    changed();
    return true;
}

// Carries an edit through the later derived rows, each taking the adjusted value before it plus
// its own flow. With flows of 20 and -10 after the edited row, typing 150 gives 170 and 160.
void AssetLineState::_onAdjustValue(int index)
{
    for (int i = index + 1; i < int(rows.size()); ++i) {
        AssetSnapshot &row = rows[i];
        // A stored or typed row keeps its value and the loop goes on behind it.
        if (!row.isCalculated || row.isRealtimeValue)
            continue;
        const AssetSnapshot &prev = rows[i - 1];
        // The row before was not adjusted, for example a stored month, so the edit's effect ends
        // here.
        if (!prev.adjustedValue)
            break;
        row.adjustedValue = Decimal::add(*prev.adjustedValue, row.diff);
    }
}

void AssetLineState::clearAdjust()
{
    if (isAdjusting)
        isAdjusting = false;
    for (AssetSnapshot &row : rows)
        if (row.adjustedValue) {
            row.adjustedValue.reset();
            row.isCalculated = true;
        }
    hasEdits = false;
    unsaved.clear();
    changed();
}

std::vector<AssetSnapshot> AssetLineState::collectForSave() const
{
    std::vector<AssetSnapshot> out;
    for (const AssetSnapshot &row : rows) {
        // Rows that merely followed an edit have an adjustedValue too, but are left out because
        // load() derives them again from the saved ones.
        if (!row.adjustedValue || row.isCalculated)
            continue;
        AssetSnapshot s;
        s.assetid = row.assetid;
        s.dataid = row.dataid;
        s.time = row.time;
        s.userid = row.userid;
        s.value = *row.adjustedValue;
        out.push_back(std::move(s));
    }
    return out;
}

QStringList AssetLineState::collectForReset() const
{
    QStringList ids;
    // Takes the stored rows as well as those typed but not yet saved; derived and realtime rows
    // are left out.
    for (const AssetSnapshot &row : rows)
        if (!row.isCalculated && !row.isRealtimeValue)
            ids << row.dataid;
    return ids;
}

QCoro::Task<Result<>> AssetLineState::doSave()
{
    // A call while another save or reset is running returns success without starting a second one.
    if (isSaving || isResetting)
        co_return Done(std::monostate {});
    QList<AssetSnapshot> snaps;
    for (AssetSnapshot &s : collectForSave())
        snaps.push_back(std::move(s));
    if (snaps.isEmpty())
        co_return Done(std::monostate {});
    QPointer<AssetLineState> self = this;
    isSaving = true;
    changed();
    // Copied into locals so that the write's callbacks hold no reference to this object.
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 assetId = account.assetId;
    // Outlives the page: what the server accepted is stored and announced
    // even when the page has closed.
    auto write = WriteService::submit(
        "asset line values", [userId, snaps] { return AssetLineAPI().submit(userId, snaps); },
        [](QList<AssetSnapshot> saved) {
            std::vector<Json> maps;
            for (const AssetSnapshot &s : saved)
                maps.push_back(s.toJson());
            return AssetSnapshotDao().saveAll(std::move(maps));
        },
        [assetId](const QList<AssetSnapshot> &, const std::monostate &) {
            eventBus().sendEventWithData(QStringLiteral("asset_trend.refresh"), assetId);
        });
    auto reply = co_await std::move(write);
    // Cancelled here only tells that the page is gone; the write itself may have succeeded.
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    isSaving = false;
    if (!reply) {
        // Still in adjust mode: the typed values stay, marked unsaved, and
        // Save is offered again.
        changed();
        co_return reply.failure();
    }
    isAdjusting = false;
    hasEdits = false;
    unsaved.clear();
    changed();
    co_return Done(std::monostate {});
}

QCoro::Task<Result<>> AssetLineState::doReset()
{
    if (isSaving || isResetting)
        co_return Done(std::monostate {});
    const QStringList ids = collectForReset();
    if (ids.isEmpty())
        co_return Done(std::monostate {});
    QPointer<AssetLineState> self = this;
    isResetting = true;
    changed();
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 assetId = account.assetId;
    // The rows go together or not at all, and a failure is reported as one.
    auto write = WriteService::submit(
        "asset line reset", [userId, ids] { return AssetLineAPI().reset(userId, ids); },
        [ids](EmptyValue) {
            return DBProvider::db().run<void>([ids](SqlConnection &c) {
                c.transaction([&] {
                    for (const QString &id : ids)
                        c.remove(AssetSnapshotDao::kTable, QStringLiteral("dataid = ?"), { id });
                });
            });
        },
        [assetId](const EmptyValue &, const std::monostate &) {
            eventBus().sendEventWithData(QStringLiteral("asset_trend.refresh"), assetId);
        });
    auto reply = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    // Adjust mode and the typed values survive a failed reset.
    if (!reply) {
        isResetting = false;
        changed();
        co_return reply.failure();
    }
    // Reloads while isResetting is still set, which keeps a save or second reset from starting on
    // rows about to be replaced. load() reports its own failure through loadFailed, so the reset
    // still counts as done.
    co_await load();
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    hasEdits = false;
    isAdjusting = false;
    isResetting = false;
    changed();
    co_return Done(std::monostate {});
}
