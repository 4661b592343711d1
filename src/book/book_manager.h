#pragma once

#include "bean/book.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

// The process-wide holder of the current book: the book whose bills,
// categories and budgets every screen shows and into which new bills go.
// It remembers the user's choice under the user key "key_current_bookid".
class BookManager : public QObject {
    Q_OBJECT
public:
    static BookManager &instance();

    // Restores the stored book (signed in) or the built-in default book.
    QCoro::Task<> init();
    // The held book; the built-in default book before the first init.
    const Book &currentBook() const;
    qint64 getCurrentBookId() const { return currentBook().bookId; }

    bool switchBook(Book book, bool showToast = true);
    void switch2Default();
    // A fresher copy of the current book replaces the held one.
    bool updateCurrentBook(Book book);
    // The default book's name when its user chose none is the interface's
    // text for it: said again in the language shown now.
    void renameUnchosenDefaultBook();
    // The local side of a deleted book (callers delete its row first).
    QCoro::Task<bool> deleteBook(qint64 bookId);
    // Leaves the book when it was current (callers save it hidden first).
    QCoro::Task<bool> hideBook(qint64 bookId);

    // Neighbours reached through hooks: the bill table's deletion of a
    // book's bills, the synchroniser forgetting the book's pull state, the
    // automation handler told of a switch.
    struct Hooks {
        std::function<QCoro::Task<>(qint64 bookId)> deleteBillsOfBook {};
        std::function<void(qint64 bookId)> forgetSyncState {};
        std::function<void()> onBookSwitched {};
    };
    static void setHooks(Hooks hooks);

    static const QString kCurrentBookKey; // "key_current_bookid"
    static const QString kSwitchedToast; // "账本切换完毕"

    static void resetForTest();

signals:
    void currentBookChanged();

private:
    BookManager();
    QCoro::Task<Book> _getDefaultBook();

    std::optional<Book> _currentBook;
};

inline BookManager &bookManager()
{
    return BookManager::instance();
}
