#include "core/period/book_range_presenter.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/network/api/book_api.h"
#include "core/period/book_range_mode.h"
#include "core/session/session_context.h"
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
    QPointer self = this;
    // The server cannot tell whose book it is without a user: post nothing.
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty())
        co_return Outcome::SignedOut;
    Book book = bookManager().currentBook();
    if (BookRangeMode::sameRange(book.config, config))
        co_return Outcome::Unchanged;
    const std::optional<BookConfig> previous = book.config;
    const qint64 bookId = book.bookId;
    book.config = config;
    bookManager().updateCurrentBook(book);
    fireAndForget(WidgetKitHelper::refreshWidgetKit(), "refreshWidgetKit");

    Done written = co_await _writeRow(book);
    if (!self)
        co_return cancelled();
    if (!written) {
        _restore(bookId, config, previous);
        co_return written.failure();
    }
    const std::optional<QString> range = config ? config->range : std::nullopt;
    Result<EmptyValue> posted = co_await _post(uid, bookId, range);
    if (!self || posted.cancelled())
        co_return cancelled();
    if (!posted) {
        logw(QStringLiteral("账本显示方式保存失败，已恢复原设置: ") + QString::number(bookId));
        if (std::optional<Book> restored = _restore(bookId, config, previous)) {
            Done back = co_await _writeRow(*restored);
            (void)back; // a table failure is already logged; the server's failure is the one reported
        }
        co_return posted.failure();
    }
    co_return Outcome::Saved;
}

QCoro::Task<Result<EmptyValue>> BookRangePresenterImpl::_post(
    QString uid, qint64 bookId, std::optional<QString> range)
{
    return serverResult([=] { return BookAPI().saveConfig(uid, bookId, range); });
}

QCoro::Task<Done> BookRangePresenterImpl::_writeRow(Book book)
{
    BookDao dao;
    Result<bool> r = co_await tableResult(dao.update(std::move(book)));
    if (!r)
        co_return r.failure();
    if (!r.value())
        co_return Failure { Failure::Kind::Table, std::nullopt, QStringLiteral("book row not written") };
    co_return Done(std::monostate {});
}

std::optional<Book> BookRangePresenterImpl::_restore(
    qint64 bookId, const std::optional<BookConfig> &applied, const std::optional<BookConfig> &previous)
{
    const Book &held = bookManager().currentBook();
    if (held.bookId != bookId || held.config != applied)
        return std::nullopt;
    Book book = held;
    book.config = previous;
    bookManager().updateCurrentBook(book);
    return book;
}
