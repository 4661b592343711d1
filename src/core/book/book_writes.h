#pragma once

#include "bean/book.h"
#include "bean/user_log.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class SqlConnection;

// The changes of books that the server must accept first. Each is a write
// that outlives the page asking for it: the server call runs in the write
// service's scope, the local tables change only after a 200 reply (in one
// transaction where several rows move), and the events go out from here.
namespace BookWrites {

// A book to create (no `bookId`) or edit, as the create and edit page sends it.
struct Submission {
    QString name; // trimmed
    std::optional<QString> cover;
    std::optional<int> type; // creating only
    std::optional<qint64> bookId; // editing only
    std::optional<QString> range;
    // Editing: the book's name and range before the edit.
    std::optional<QString> oldName;
    std::optional<QString> oldRange;
};
// The saved book as stored: the server's record with the submitted range.
QCoro::Task<Result<Book>> submit(Submission s);

// The visible books in this order get `sort` 0, 1, 2...
QCoro::Task<Done> reorder(QList<qint64> bookIds);

// Asks the server to show or hide the book and, once it agreed, stores the
// state; hiding the current book makes the initial book current.
QCoro::Task<Done> setVisible(qint64 bookId, bool visible);

QCoro::Task<Result<Book>> copy(qint64 bookId);
QCoro::Task<Result<Book>> join(QString code);

// An owner removes a member (nothing local changes), or the signed-in user
// quits the book (the book and its bills go locally).
QCoro::Task<Done> removeMember(qint64 bookId, QString memberId, bool quitting);

// Clears the bills of the book from `startDay`'s midnight through the last
// second of `endDay` (both Unix seconds of any time that day); gives the
// number of local bills removed.
QCoro::Task<Result<int>> clear(qint64 bookId, QString bookName, qint64 startDay, qint64 endDay);

// Deletes the book on the server, then its row and its bills locally.
QCoro::Task<Done> deleteBook(qint64 bookId);

// The local side of a cleared range [start, endExclusive) of a book, as the
// server cleared it: exactly the rows of the range go, each standing one
// giving its own effect on its accounts back, while the bills linked to
// them from outside keep their rows, amounts and links; the audit entry is
// written in the same transaction. Book -1 takes only the rows of `userId`.
// Gives the number of rows removed.
int clearOn(SqlConnection &c, QString userId, qint64 bookId, qint64 start, qint64 endExclusive,
    QString baseCurrency, std::optional<UserLog> log);
// The local side of a deleted or left book: its row and its bills, the same way.
int removeBookOn(SqlConnection &c, qint64 bookId, QString baseCurrency);

// Whether a code typed to join a book has the form of one: 8 or more
// letters or digits after trimming (the page's own toasts say which is wrong).
enum class CodeForm { Ok, Empty, Short, NotACode };
CodeForm inviteCodeForm(const QString &code);

} // namespace BookWrites
