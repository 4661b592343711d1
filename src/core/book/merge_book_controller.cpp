/*
 * Merges one book into another in steps that a page can show: first the unsynced bills are dealt
 * with, then the server merges, the local rows are cleaned up, and a sync brings in the target's
 * bills. The controller holds the state and announces each change, while the functions in
 * `BookWrites` do the merge without needing the controller, so it completes even if the page
 * closes. The controller remembers a merge the server has accepted, which lets a retry resume at
 * the local part. After each wait it checks that it still exists.
 */
#include "core/book/merge_book_controller.h"

#include "core/network/server_reachability.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/category/manage_presenter.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/book_api.h"
#include "core/network/request_origin.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/write/write_service.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"

#include <QPointer>

namespace {
QString uid()
{
    return SessionContext::instance().loginUserId();
}

PrepareSyncState prepare(PrepareSyncState::Kind kind, QString message = {})
{
    return PrepareSyncState { kind, std::move(message) };
}

MigratingState migrating(MigratingState::Kind kind, QString message = {}, QString failedStep = {})
{
    return MigratingState { kind, std::move(message), std::move(failedStep), std::nullopt };
}
} // namespace

// An empty argument means "keep the old value", so this can replace a part of the state but cannot
// clear the result.
MergeBookUiState MergeBookUiState::copyWith(std::optional<MigrationStep> s, std::optional<PrepareSyncState> p,
    std::optional<MigratingState> m, std::optional<MergeBookResult> r) const
{
    MergeBookUiState next = *this;
    if (s)
        next.step = *s;
    if (p)
        next.prepareSyncState = std::move(*p);
    if (m)
        next.migratingState = std::move(*m);
    if (r)
        next.result = std::move(r);
    return next;
}

MergeBookController::MergeBookController(const Book &book, QObject *parent)
    : QObject(parent)
{
    // Only a book the signed-in user owns becomes the source. Otherwise the source stays empty and
    // `beginMigration` returns without doing anything.
    if (book.isBookOwner(uid()))
        sourceBook = book;
}

void MergeBookController::set(MergeBookUiState state)
{
    // The state is stored before the signal goes out, so a slot reading it sees the new one.
    _state = std::move(state);
    emit changed();
}

QCoro::Task<> MergeBookController::startPrepareSyncCheck()
{
    set(_state.copyWith(MigrationStep::prepareSync, prepare(PrepareSyncState::Kind::Checking)));
    co_await _runPrepareSyncCheck();
}

QCoro::Task<> MergeBookController::_runPrepareSyncCheck()
{
    QPointer<MergeBookController> self = this;
    auto count = BillDao().getUnSyncCount(uid());
    const int unsynced = co_await std::move(count);
    if (!self)
        co_return;
    // With nothing waiting to be sent, the check passes at once and no sync is started.
    if (unsynced == 0) {
        set(_state.copyWith(std::nullopt, prepare(PrepareSyncState::Kind::Passed)));
        co_return;
    }
    set(_state.copyWith(std::nullopt, prepare(PrepareSyncState::Kind::Syncing)));
    const bool ok = co_await DataSyncerV2::instance().startSync(true);
    if (!self)
        co_return;
    if (!ok) {
        set(_state.copyWith(
            std::nullopt, prepare(PrepareSyncState::Kind::Failed, S::merge_book_sync_failed())));
        co_return;
    }
    // A sync that succeeded is not taken as proof: the bills are counted again, and any left over
    // stop the check at `HasUnsyncedBills`.
    co_await _recheckAfterPrepareSync();
}

QCoro::Task<> MergeBookController::_recheckAfterPrepareSync()
{
    QPointer<MergeBookController> self = this;
    auto count = BillDao().getUnSyncCount(uid());
    const int unsynced = co_await std::move(count);
    if (!self)
        co_return;
    set(_state.copyWith(std::nullopt,
        prepare(unsynced > 0 ? PrepareSyncState::Kind::HasUnsyncedBills : PrepareSyncState::Kind::Passed)));
}

QCoro::Task<> MergeBookController::recheckPrepareSyncIfNeeded()
{
    // Acts only when an earlier count found bills left over, so it cannot disturb a check that is
    // still running. It counts again without starting a sync.
    if (_state.step != MigrationStep::prepareSync
        || _state.prepareSyncState.kind != PrepareSyncState::Kind::HasUnsyncedBills)
        co_return;
    co_await _recheckAfterPrepareSync();
}

void MergeBookController::goToSelectTarget()
{
    set(_state.copyWith(MigrationStep::selectTarget));
}

bool MergeBookController::isSharedToDefaultBlocked() const
{
    // False as long as either book is missing. A source with 3 members and target -1 gives true;
    // the same source with another target gives false.
    return sourceBook && targetBook && sourceBook->membercount > 1 && targetBook->bookId == -1;
}

QCoro::Task<> MergeBookController::beginMigration()
{
    if (!sourceBook || !targetBook)
        co_return;
    QPointer<MergeBookController> self = this;
    // After the server accepted this very merge, a retry repeats only the
    // local clean-up: merging again would be refused or merge twice.
    const bool onlyLocal = _accepted && _state.migratingState.kind == MigratingState::Kind::Failed
        && _state.migratingState.failedStep == QStringLiteral("store")
        && _accepted->first == sourceBook->bookId && _accepted->second.first == targetBook->bookId;
    set(_state.copyWith(MigrationStep::migrating, std::nullopt, migrating(MigratingState::Kind::Submitting)));
    // Copies, because the public choice of books may change while the merge is waiting; all that
    // follows must speak of the same pair.
    const Book source = *sourceBook;
    const Book target = *targetBook;
    // A merge that reaches no server is said on the page itself, not in a toast too.
    auto merging = UnreachableSaidInPage::run([&] {
        return BookWrites::merge(source, target,
            onlyLocal ? std::optional<MergeBookResult>(_accepted->second.second) : std::nullopt);
    });
    const BookWrites::MergeAttempt merged = co_await std::move(merging);
    if (!self)
        co_return; // the local side is done already; only the page's part is left
    if (merged.failure) {
        // Kept with both ids, so that a retry after choosing another source or target does not
        // take this result for its own.
        if (merged.accepted)
            _accepted.emplace(source.bookId, std::pair(target.bookId, *merged.accepted));
        QString message = merged.failure->message;
        if (message.isEmpty())
            message = S::merge_book_migrate_failed();
        // `failedStep` is more than a text for the page: the next `beginMigration` compares it
        // with "store" to decide whether the server may be skipped.
        MigratingState failed = migrating(MigratingState::Kind::Failed, message,
            merged.accepted ? QStringLiteral("store") : QStringLiteral("submit"));
        // Once the server has accepted, the failure is a local one and says nothing about reaching
        // it.
        if (!merged.accepted)
            failed.unreachable = unreachableServer(*merged.failure);
        set(_state.copyWith(std::nullopt, std::nullopt, failed));
        co_return;
    }
    // The local part is done too, so a later merge of the same pair must go to the server again.
    _accepted.reset();
    // Both category types of the target, fetched while the page is there.
    auto *categories = new ManagePresenter(this);
    co_await categories->refresh(target.bookId, -1);
    if (!self)
        co_return;
    // The presenter is a child of the controller, so it is freed with it if the page closes during
    // the fetch; this covers the normal way.
    categories->deleteLater();
    MergeBookUiState next
        = _state.copyWith(std::nullopt, std::nullopt, migrating(MigratingState::Kind::SyncingTargetBook));
    // An empty result means that nothing was moved; the state then keeps the result it had.
    if (merged.result)
        next.result = merged.result;
    set(next);
    co_await _syncTarget();
}

// Repeats the sync alone. The merge is finished by then, on the server and locally, and must not
// run again.
QCoro::Task<> MergeBookController::retryTargetBookSync()
{
    set(_state.copyWith(std::nullopt, std::nullopt, migrating(MigratingState::Kind::SyncingTargetBook)));
    co_await _syncTarget();
}

QCoro::Task<> MergeBookController::_syncTarget()
{
    QPointer<MergeBookController> self = this;
    // A run already going (a push after an edit) is no failure of this one.
    const SyncStartResult r = co_await DataSyncerV2::instance().startSyncAfterCurrent(true);
    if (!self)
        co_return;
    // Any outcome other than `completed` is shown as a failed sync after a finished merge, which
    // `retryTargetBookSync` can repeat.
    if (r == SyncStartResult::completed)
        set(_state.copyWith(MigrationStep::completed));
    else
        set(_state.copyWith(std::nullopt, std::nullopt,
            migrating(MigratingState::Kind::DoneButSyncFailed, S::merge_book_sync_failed())));
}

namespace BookWrites {

// Passing `accepted` skips the server call and goes straight to the local part. The attempt that
// comes back has three outcomes: a failure without `accepted` was refused or never arrived, a
// failure with it broke off locally, and no failure means both parts are done.
QCoro::Task<MergeAttempt> merge(Book source, Book target, std::optional<MergeBookResult> accepted)
{
    MergeAttempt attempt;
    if (!accepted) {
        auto sending = sendMerge(source, target);
        const Result<MergeBookResult> sent = co_await std::move(sending);
        if (!sent) {
            attempt.failure = sent.failure();
            co_return attempt;
        }
        accepted = sent.value();
    }
    // Set before the local part starts, so the caller learns of the server's consent even if
    // storing fails.
    attempt.accepted = accepted;
    auto storing = storeMerge(std::move(source), std::move(target), *accepted);
    const Result<std::optional<MergeBookResult>> stored = co_await std::move(storing);
    if (!stored)
        attempt.failure = stored.failure();
    else
        attempt.result = stored.value();
    co_return attempt;
}

QCoro::Task<Result<MergeBookResult>> sendMerge(Book source, Book target)
{
    const QString user = uid();
    const qint64 from = source.bookId;
    const qint64 to = target.bookId;
    auto call = WriteService::send([=] { return BookAPI().migrateBook(user, from, to); });
    co_return co_await std::move(call);
}

QCoro::Task<Result<std::optional<MergeBookResult>>> storeMerge(
    Book source, Book target, MergeBookResult accepted)
{
    const QString user = uid();
    const qint64 from = source.bookId;
    const qint64 to = target.bookId;
    // Forgotten (durably) before the bills go: the target's next pull must
    // bring the moved bills even if the process dies right after the clear.
    DataSyncerV2::instance().deleteBook(from);
    DataSyncerV2::instance().deleteBook(to);
    // Bill times are seconds: this bound takes every bill from time 0 on.
    const qint64 end = nowMs() * 1000;
    auto write = WriteService::stored("merged bills", BillDao().clearBook(user, from, 0, end));
    Result<int> cleared = co_await std::move(write);
    // The two calls above have already been made at this point; a retry goes through them again
    // before clearing.
    if (!cleared)
        co_return cleared.failure();
    // The target becomes current before the events, so that the screens they reload no longer ask
    // for the emptied source.
    BookManager::instance().switchBook(target);
    eventBus().sendEvent(QStringLiteral("book_refresh_local"));
    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    const MergeBookResult r = accepted;
    // All three counts at zero give success with an empty result, not a failure. With 0 bills, 2
    // categories and 0 members the result is passed on.
    if (r.billCount == 0 && r.categoryCount == 0 && r.memberCount == 0)
        co_return std::optional<MergeBookResult>();
    co_return std::optional<MergeBookResult>(r);
}

} // namespace BookWrites
