/*
 * Saves a book's display range in three places in turn: the held book, its database row, then the
 * server. The held book changes first, so the choice shows at once, and a refusal further on
 * undoes the earlier steps. Each undo first checks that this save's value is still in place, so a
 * later change is not overwritten. The write runs in static coroutines that do not touch the
 * presenter, which may be destroyed meanwhile.
 */
#include "core/period/book_range_presenter.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/network/api/book_api.h"
#include "core/period/book_range_mode.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/book_dao.h"
#include "utils/logger/logger.h"
#include "widgetkit/widget_kit_helper.h"

namespace {
Failure cancelled()
{
    return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
}
} // namespace

BookRangePresenterImpl::BookRangePresenterImpl(QObject *parent)
    : Presenter(parent)
{
}

QCoro::Task<Result<BookRangePresenterImpl::Outcome>> BookRangePresenterImpl::saveRange(
    std::optional<BookConfig> config)
{
    // The presenter can be destroyed during the wait below. The caller then gets a cancelled
    // result, although the write itself has run to its end.
    QPointer self = this;
    // The server cannot tell whose book it is without a user: post nothing.
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty())
        co_return Outcome::SignedOut;
    Book book = bookManager().currentBook();
    if (BookRangeMode::sameRange(book.config, config))
        co_return Outcome::Unchanged;
    auto write = _store(uid, book.bookId, book.config, config);
    Result<EmptyValue> done = co_await std::move(write);
    if (!self)
        co_return cancelled();
    if (!done)
        co_return done.failure();
    co_return Outcome::Saved;
}

QCoro::Task<Result<EmptyValue>> BookRangePresenterImpl::_store(
    QString uid, qint64 bookId, std::optional<BookConfig> previous, std::optional<BookConfig> config)
{
    // Holds nothing of the picker: it runs to its end when the picker closes.
    if (Book held = bookManager().currentBook(); held.bookId == bookId) {
        // The held book is updated only if it is still the book being saved; the row and the
        // server are written either way.
        held.config = config;
        bookManager().updateCurrentBook(held);
    }
    // Started without waiting, so the widget refresh does not delay the save.
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");
    Done written = co_await _writeRange(bookId, config, std::nullopt);
    if (!written) {
        // The row was not written, so only the held book needs its old range back.
        _restore(bookId, config, previous);
        co_return written.failure();
    }
    const std::optional<QString> range = config ? config->range : std::nullopt;
    auto call = WriteService::send([=] { return BookAPI().saveConfig(uid, bookId, range); });
    Result<EmptyValue> posted = co_await std::move(call);
    // The row already has the new range here, so both copies go back. Going from "y" to "all", a
    // refusal returns the held book to "y", and the row too if it still holds the "all"
    // configuration.
    if (!posted) {
        logw(QStringLiteral("账本显示方式保存失败，已恢复原设置: ") + QString::number(bookId));
        _restore(bookId, config, previous);
        // Only while the row still has this save's range.
        Done back = co_await _writeRange(bookId, previous, config);
        (void)back; // a table failure is already logged; the server's failure is the one reported
        co_return posted.failure();
    }
    co_return Result<EmptyValue>(EmptyValue {});
}

QCoro::Task<Done> BookRangePresenterImpl::_writeRange(
    qint64 bookId, std::optional<BookConfig> config, std::optional<std::optional<BookConfig>> onlyFrom)
{
    // The range alone, in a body that reads the current row.
    auto change = BookDao().change(bookId, [config, onlyFrom](Book &b) {
        // The outer optional says whether there is a condition, the inner one what it is: an empty
        // outer writes regardless, while an outer holding an empty configuration writes only to a
        // row without one.
        if (onlyFrom && b.config != *onlyFrom)
            return false;
        b.config = config;
        return true;
    });
    Result<std::optional<Book>> r = co_await tableResult(std::move(change));
    if (!r)
        co_return r.failure();
    // An empty result is a failure only for an unconditional write. With `onlyFrom` it can mean
    // that the row has moved on, which is accepted.
    if (!r.value() && !onlyFrom)
        co_return Failure { Failure::Kind::Table, std::nullopt, QStringLiteral("book row not written") };
    co_return Done(std::monostate {});
}

std::optional<Book> BookRangePresenterImpl::_restore(
    qint64 bookId, const std::optional<BookConfig> &applied, const std::optional<BookConfig> &previous)
{
    const Book &held = bookManager().currentBook();
    if (held.bookId != bookId || held.config != applied)
        return std::nullopt;
    // `held` refers to the manager's book, so the change is made on a copy and handed back through
    // updateCurrentBook().
    Book book = held;
    book.config = previous;
    bookManager().updateCurrentBook(book);
    return book;
}
