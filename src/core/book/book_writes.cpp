/*
 * Carries out changes to books in a fixed order: ask the server, change the local tables, bring
 * the book manager up to date, then send the events that make screens reload. A failure at one
 * stage ends the function with that failure, so the later stages do not run. Functions taking a
 * `SqlConnection` are the synchronous database part and run inside a transaction; the coroutines
 * wrap them. Quitting and deleting a book share one local removal, and that removal and clearing
 * share one way of taking bills out.
 */
#include "core/book/book_writes.h"

#include "book/book_manager.h"
#include "core/asset/asset_data_helper.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/network/api/book_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/write/write_service.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

namespace BookWrites {
namespace {

QString uid()
{
    return SessionContext::instance().loginUserId();
}

Done done()
{
    return Done(std::monostate {});
}

// With a value, the event carries it as a one-element list; without one it has no arguments at
// all. Listeners have to cope with both forms.
void refreshLocal(std::optional<int> visible = std::nullopt)
{
    if (visible)
        eventBus().sendEvent(QStringLiteral("book_refresh_local"), QVariantList { *visible });
    else
        eventBus().sendEvent(QStringLiteral("book_refresh_local"));
}

QCoro::Task<bool> storeBook(Book book)
{
    return BookDao().insertOrReplace(std::move(book));
}

// Removes exactly the bill rows matching `where`, as the server removed
// them: each standing bill's own effect on its accounts is given back, and
// a refund or reimbursement record of another book or outside the range
// keeps its row, its amount and its link.
int removeBillsOn(SqlConnection &c, const QString &where, const QVariantList &args, const QString &base,
    std::optional<UserLog> log)
{
    return c.transaction([&] {
        // Account changes are collected here while the bills are walked and are written by
        // `save()`, all within the one transaction, so balances and rows change together or not at
        // all.
        AccountWorkingSet set(c, base);
        // Only the reverting is limited to standing bills. The delete below uses `where` alone, so
        // rows of status 0 go too, without touching an account, and they count in the result. The
        // added condition has no placeholder, which is why `args` fits both statements.
        for (const Bill &b : BillDao::selectBills(c, where + QStringLiteral(" AND status != 0"), args))
            AssetDataHelper::revertSingleBillOn(set, b, false);
        set.save();
        const int removed = BillDao::deleteBillsOn(c, where, args);
        // Part of the same transaction, so there is no log entry for a removal that was rolled
        // back.
        if (log)
            UserLogDao::insertOn(c, log->toDbJson());
        return removed;
    });
}

// The local half of `setVisible`, to be called only once the server has agreed.
QCoro::Task<Done> storeVisible(qint64 bookId, int visible)
{
    auto write = BookDao().change(bookId, [visible](Book &b) {
        b.visible = visible;
        return true;
    });
    auto storedWrite = WriteService::stored("book visibility", std::move(write));
    Result<std::optional<Book>> stored = co_await std::move(storedWrite);
    if (!stored)
        co_return stored.failure();
    // Waited for before the event goes out, so that a listener reading the current book finds the
    // state after hiding.
    if (visible != 1)
        co_await BookManager::instance().hideBook(bookId);
    refreshLocal();
    co_return done();
}

// Shared by quitting and deleting, after the server's consent. The tables go first: if that write
// fails, neither the book manager nor a listener hears of a removal.
QCoro::Task<Done> removeLocally(qint64 bookId)
{
    const QString base = SessionContext::instance().baseCurrency();
    auto write = DBProvider::db().run<int>(
        [bookId, base](SqlConnection &c) { return removeBookOn(c, bookId, base); });
    auto removedWrite = WriteService::stored("book removal", std::move(write));
    Result<int> removed = co_await std::move(removedWrite);
    if (!removed)
        co_return removed.failure();
    // Asked before `deleteBook` runs, because afterwards the answer could be about another current
    // book.
    const bool wasCurrent = BookManager::instance().getCurrentBookId() == bookId;
    co_await BookManager::instance().deleteBook(bookId);
    // The main bill list needs a reload only if it was showing this book. The asset refresh below
    // goes out regardless, since the removed bills gave their amounts back to accounts.
    if (wasCurrent)
        eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    eventBus().sendEvent(QStringLiteral("asset.refresh_force"));
    co_return done();
}

} // namespace

// Creates or edits depending on `bookId`. The steps build on each other: the server's record
// supplies the id and name, the row is stored, bills are renamed if needed, and only then are the
// events sent.
QCoro::Task<Result<Book>> submit(Submission s)
{
    const QString user = uid();
    const Json values = BookAPI::bookValues(s.name, s.cover, s.type, s.bookId, s.range);
    auto acceptedCall = WriteService::send([=] { return BookAPI().submit(user, values); });
    Result<Book> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted;
    Book saved = accepted.value();
    // The page's range is the one the user chose; the record carries it.
    saved.config = s.range ? std::optional<BookConfig>(BookConfig(s.range)) : std::nullopt;
    auto storedWrite = WriteService::storedIfTrue("book", storeBook(saved));
    Result<bool> stored = co_await std::move(storedWrite);
    if (!stored)
        co_return stored.failure();
    const bool editing = s.bookId.has_value();
    // A new book has no bills to rename, so only an edit can count as a rename. The comparison is
    // with the name the server returned, not with the one typed.
    const bool renamed = editing && s.oldName != saved.name;
    if (renamed && saved.name) {
        // Bills hold the book's name themselves, so storing the book row alone would leave the old
        // name on them.
        auto rename = BillDao().changeBookName(user, saved.bookId, *saved.name);
        auto namedWrite = WriteService::storedIfTrue("book name on bills", std::move(rename));
        Result<bool> named = co_await std::move(namedWrite);
        if (!named)
            co_return named.failure();
    }
    refreshLocal(saved.visible);
    // These events concern only the current book. The manager is updated first, so that listeners
    // find the new name and range there.
    if (saved.bookId == BookManager::instance().getCurrentBookId()) {
        BookManager::instance().updateCurrentBook(saved);
        eventBus().sendEvent(QStringLiteral("book.submit"), QVariant::fromValue(saved));
        if (renamed)
            eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
        // For a new book the old range counts as none, so any range at all is a change. An edit
        // from "q" to "q" sends nothing, while one from "q" to no range does.
        if (s.range != (editing ? s.oldRange : std::nullopt))
            eventBus().sendEvent(QStringLiteral("book.rangechanged"));
    }
    co_return saved;
}

QCoro::Task<Done> reorder(QList<qint64> bookIds)
{
    const QString user = uid();
    auto acceptedCall = WriteService::send([=] { return BookAPI().reorder(user, bookIds); });
    Result<EmptyValue> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted.failure();
    // Only the order column changes; the rest of each row is left as it is.
    auto write = DBProvider::db().run<void>([bookIds](SqlConnection &c) {
        c.transaction([&] {
            // The position in the list becomes the sort value: for ids 7, 3 book 7 gets 0 and book
            // 3 gets 1. Books not in the list keep their value. One transaction keeps a half-done
            // order from being stored.
            for (int i = 0; i < bookIds.size(); ++i)
                c.update(
                    BookDao::kTable, Json { { "sort", i } }, QStringLiteral("bookid = ?"), { bookIds[i] });
        });
    });
    auto storedWrite = WriteService::stored("book order", std::move(write));
    Result<std::monostate> stored = co_await std::move(storedWrite);
    if (!stored)
        co_return stored.failure();
    refreshLocal(1);
    co_return done();
}

QCoro::Task<Done> setVisible(qint64 bookId, bool visible)
{
    const QString user = uid();
    const int wanted = visible ? 1 : 0;
    auto acceptedCall = WriteService::send([=] { return BookAPI().changeVisible(user, bookId, wanted); });
    Result<EmptyValue> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted.failure();
    auto store = storeVisible(bookId, wanted);
    co_return co_await std::move(store);
}

// The copy arrives as a finished record with its own id and is stored as it came. Unlike `join`,
// this sends no event and starts no sync.
QCoro::Task<Result<Book>> copy(qint64 bookId)
{
    const QString user = uid();
    auto acceptedCall = WriteService::send([=] { return BookAPI().copy(user, bookId); });
    Result<Book> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted;
    auto storedWrite = WriteService::storedIfTrue("copied book", storeBook(accepted.value()));
    Result<bool> stored = co_await std::move(storedWrite);
    if (!stored)
        co_return stored.failure();
    co_return accepted;
}

QCoro::Task<Result<Book>> join(QString code)
{
    const QString user = uid();
    auto acceptedCall = WriteService::send([=] { return BookAPI().joinBookByCode(user, code); });
    Result<Book> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted;
    auto storedWrite = WriteService::storedIfTrue("joined book", storeBook(accepted.value()));
    Result<bool> stored = co_await std::move(storedWrite);
    if (!stored)
        co_return stored.failure();
    refreshLocal();
    // Started without waiting: `join` returns the book as soon as its row is stored, and the
    // outcome of the sync is not part of its result.
    fireAndForget([]() -> QCoro::Task<> { co_await DataSyncerV2::instance().startSync(false); }(),
        "sync after joining a book");
    co_return accepted;
}

QCoro::Task<Done> removeMember(qint64 bookId, QString memberId, bool quitting)
{
    const QString user = uid();
    auto acceptedCall = WriteService::send([=] { return BookAPI().removeMember(user, bookId, memberId); });
    Result<EmptyValue> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted.failure();
    // Removing someone else ends here; only the user's own leaving takes the book and its bills
    // out of the local tables.
    if (!quitting)
        co_return done();
    auto removal = removeLocally(bookId);
    co_return co_await std::move(removal);
}

QCoro::Task<Result<int>> clear(qint64 bookId, QString bookName, qint64 startDay, qint64 endDay)
{
    const QString user = uid();
    // Both days are widened to their full length, so the time of day in the arguments does not
    // matter.
    const qint64 start = getStartOfDay(startDay);
    const qint64 end = getEndOfDay(endDay);
    // Book -1 skips the owner check; `clearOn` limits it to the user's own rows instead.
    if (bookId != -1) {
        // Only the book's creator clears it: refused here, before anything is sent.
        BookDao books; // outlives the read's suspension
        auto reading = tableResult(books.findById(QVariant(bookId)));
        const Result<std::optional<Book>> stored = co_await std::move(reading);
        if (!stored)
            co_return stored.failure();
        // A book with no local row is refused as well, since its owner cannot be told.
        if (!stored.value() || !stored.value()->isBookOwner(user)) {
            toast(S::error_only_book_owner_can_clear());
            // Carries the same text as the toast, so the caller gets a failure of the kind the
            // server would cause although nothing was sent.
            co_return Failure { Failure::Kind::Server, std::nullopt, S::error_only_book_owner_can_clear() };
        }
    }
    auto acceptedCall = WriteService::send([=] { return BookAPI().clearBook(user, bookId, start, end); });
    Result<EmptyValue> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted.failure();
    const QString base = SessionContext::instance().baseCurrency();
    const UserLog log = UserLog::newClearBookLog(bookName, bookId, start, end);
    // The server and the log get `end` as the last second included, while `clearOn` wants the
    // first second left out, hence the + 1. If a day ends at second 86399, the bound is 86400 and
    // a bill at 86399 still goes.
    auto write = DBProvider::db().run<int>(
        [=](SqlConnection &c) { return clearOn(c, user, bookId, start, end + 1, base, log); });
    auto removedWrite = WriteService::stored("cleared bills", std::move(write));
    Result<int> removed = co_await std::move(removedWrite);
    if (!removed)
        co_return removed;
    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    eventBus().sendEvent(QStringLiteral("asset.refresh_force"));
    co_return removed;
}

QCoro::Task<Done> deleteBook(qint64 bookId)
{
    const QString user = uid();
    auto acceptedCall = WriteService::send([=] { return BookAPI().deleteBook(user, bookId); });
    Result<EmptyValue> accepted = co_await std::move(acceptedCall);
    if (!accepted)
        co_return accepted.failure();
    auto removal = removeLocally(bookId);
    co_return co_await std::move(removal);
}

int clearOn(SqlConnection &c, QString userId, qint64 bookId, qint64 start, qint64 endExclusive,
    QString baseCurrency, std::optional<UserLog> log)
{
    if (bookId == -1)
        return removeBillsOn(c, QStringLiteral("userid = ? AND bookid = ? AND time >= ? AND time < ?"),
            { userId, bookId, start, endExclusive }, baseCurrency, std::move(log));
    // Here the user is not part of the condition, so bills entered by other members go as well.
    // The arguments must stay in the order of the placeholders.
    return removeBillsOn(c, QStringLiteral("bookid = ? AND time >= ? AND time < ?"),
        { bookId, start, endExclusive }, baseCurrency, std::move(log));
}

int removeBookOn(SqlConnection &c, qint64 bookId, QString baseCurrency)
{
    // `removeBillsOn` opens a transaction of its own inside this one, so `transaction` has to
    // allow nesting. The result counts the bills only, not the book's row, and no log entry is
    // written.
    return c.transaction([&] {
        c.remove(BookDao::kTable, QStringLiteral("bookid = ?"), { bookId });
        return removeBillsOn(c, QStringLiteral("bookid = ?"), { bookId }, baseCurrency, std::nullopt);
    });
}

CodeForm inviteCodeForm(const QString &code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return CodeForm::Empty;
    for (const QChar ch : t)
        if (ch.unicode() > 127 || !ch.isLetterOrNumber())
            return CodeForm::NotACode;
    return t.size() < 8 ? CodeForm::Short : CodeForm::Ok;
}

} // namespace BookWrites
