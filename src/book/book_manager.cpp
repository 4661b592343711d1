/*
 * Holds the current book, restores it at start-up and changes it on a switch, an update, a
 * deletion or a hiding. A change made here replaces the held copy and emits currentBookChanged,
 * which also carries the new id into the session context. The chosen id is stored per user by
 * switchBook and read back by init. Work that belongs to other modules goes through the hooks,
 * which may be unset; deleting the bills then falls back to a direct delete.
 */
#include "book/book_manager.h"

#include "common/rules/default_book_name.h"
#include "generated/l10n/s.h"

#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "database/book_dao.h"

#include <QDebug>

const QString BookManager::kCurrentBookKey = QStringLiteral("key_current_bookid");
const QString BookManager::kSwitchedToast = QStringLiteral("账本切换完毕");

namespace {

BookManager::Hooks &hooks()
{
    static BookManager::Hooks h;
    return h;
}

bool signedIn()
{
    return SessionContext::instance().signedIn();
}

// Without the bill table's own operation: the book's rows go directly.
QCoro::Task<> deleteBillRows(qint64 bookId)
{
    return DBProvider::db().run<void>([bookId](SqlConnection &c) {
        c.remove(QStringLiteral("user_bill"), QStringLiteral("bookid=?"), { bookId });
    });
}

// Hands back the task of the hook or of the fallback; the caller must await it before it tells
// anyone that the bills are gone.
QCoro::Task<> deleteBills(qint64 bookId)
{
    if (hooks().deleteBillsOfBook)
        return hooks().deleteBillsOfBook(bookId);
    return deleteBillRows(bookId);
}

// "book.delete" carries the book's id, the three refresh events carry nothing. Listeners may read
// the tables at once, so this runs after the rows are gone.
void announceDeleted(qint64 bookId)
{
    eventBus().sendEvent(QStringLiteral("book.delete"), QVariantList { QVariant::fromValue<qint64>(bookId) });
    for (const char *name : { "book_refresh_local", "bill.main_refresh_local", "asset.refresh_local" })
        eventBus().sendEvent(QString::fromLatin1(name));
}

} // namespace

BookManager::BookManager()
{
    // Every change of the held book is announced; the session context
    // follows it so that readers of the current book id need no holder.
    connect(this, &BookManager::currentBookChanged, this,
        [this] { SessionContext::instance().setCurrentBookId(getCurrentBookId()); });
}

BookManager &BookManager::instance()
{
    static BookManager *manager = new BookManager();
    return *manager;
}

void BookManager::setHooks(Hooks h)
{
    hooks() = std::move(h);
}

void BookManager::resetForTest()
{
    // The held book goes without a signal, so the session context is set back by hand below.
    instance()._currentBook.reset();
    hooks() = Hooks();
    SessionContext::instance().setCurrentBookId(-1);
}

// The reference points into the held book, which a later switch overwrites: copy what must outlast
// one. The fallback book is kept without a signal, so the session context does not hear of it.
const Book &BookManager::currentBook() const
{
    if (!_currentBook) {
        qWarning() << "current book read before the book holder was initialised";
        const_cast<BookManager *>(this)->_currentBook = Book::newDefaultBook();
    }
    return *_currentBook;
}

// The stored choice counts only while its row exists and the user may still use the book.
// Otherwise the default book is taken and the stored id is left as it is.
QCoro::Task<Book> BookManager::_getDefaultBook()
{
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 bookId = KV::getUserInt(kCurrentBookKey, -1).value_or(-1);
    auto lookup = BookDao().findByUserAndId(bookId, userId);
    const std::optional<Book> found = co_await std::move(lookup);
    if (found && found->canUser(userId))
        co_return *found;
    co_return Book::newDefaultBook();
}

QCoro::Task<> BookManager::init()
{
    if (signedIn())
        _currentBook = co_await _getDefaultBook();
    else
        _currentBook = Book::newDefaultBook();
    // Emitted for the default book too, since this is how the session context learns its first id.
    emit currentBookChanged();
}

void BookManager::renameUnchosenDefaultBook()
{
    if (!_currentBook || _currentBook->bookId != -1
        || !DefaultBookName::isUnchosen(_currentBook->name.value_or(QString())))
        return;
    const QString shown = S::book_default_name();
    if (_currentBook->name == shown)
        return;
    _currentBook->name = shown;
    emit currentBookChanged();
}

bool BookManager::switchBook(Book book, bool showToast)
{
    if (!signedIn())
        return false;
    if (book.bookId == getCurrentBookId())
        return false;
    // Taken before the book is moved from.
    const qint64 id = book.bookId;
    _currentBook = std::move(book);
    KV::saveUserInt(kCurrentBookKey, id);
    // The signal goes out before the event and the hook, so that their receivers already find the
    // new id in the session context.
    emit currentBookChanged();
    eventBus().sendEvent(QStringLiteral("book.switch"));
    if (hooks().onBookSwitched)
        hooks().onBookSwitched();
    if (showToast)
        toast(kSwitchedToast);
    return true;
}

void BookManager::switch2Default()
{
    if (getCurrentBookId() == -1)
        return;
    switchBook(Book::newDefaultBook(), false);
}

// Only a copy with the held id is taken. The choice itself stays the same, so nothing is stored
// and no "book.switch" is sent.
bool BookManager::updateCurrentBook(Book book)
{
    if (!signedIn() || book.bookId != getCurrentBookId())
        return false;
    _currentBook = std::move(book);
    emit currentBookChanged();
    return true;
}

QCoro::Task<bool> BookManager::deleteBook(qint64 bookId)
{
    if (!signedIn())
        co_return false;
    // The current book is left first, so that it is not still held while its bills go. An
    // exception from the deletion ends the coroutine before the sync state is forgotten or
    // anything is announced.
    if (bookId == getCurrentBookId())
        switch2Default();
    co_await deleteBills(bookId);
    if (hooks().forgetSyncState)
        hooks().forgetSyncState(bookId);
    announceDeleted(bookId);
    co_return true;
}

QCoro::Task<bool> BookManager::hideBook(qint64 bookId)
{
    if (!signedIn())
        co_return false;
    if (bookId == getCurrentBookId())
        switch2Default();
    // True also for a book that was not current, where there was nothing to leave.
    co_return true;
}
