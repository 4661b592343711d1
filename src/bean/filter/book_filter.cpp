/*
 * Holds the books a query covers and announces changes to the selection through a signal. Books
 * are matched by id, and the order matters because the first one supplies firstId and the shared
 * configuration. The signal is sent after the list is updated, so listeners read the new state.
 */
#include "bean/filter/book_filter.h"

#include <QStringList>

namespace {

std::optional<QString> rangeOf(const Book &b)
{
    return b.config ? b.config->range : std::nullopt;
}

} // namespace

BookFilter::BookFilter(const std::optional<Book> &book, QObject *parent)
    : QObject(parent)
{
    if (book)
        _books.append(*book);
}

bool BookFilter::addBook(const std::optional<Book> &book)
{
    if (!book || contains(book->bookId))
        return false;
    _books.append(*book);
    emit changed();
    return true;
}

bool BookFilter::contains(qint64 bookId) const
{
    for (const Book &b : _books)
        if (b.bookId == bookId)
            return true;
    return false;
}

bool BookFilter::singleSelect(const Book &book)
{
    if (contains(book.bookId))
        return false;
    _books = { book };
    emit changed();
    return true;
}

void BookFilter::toggle(const Book &book)
{
    if (contains(book.bookId))
        _books.removeIf([&book](const Book &b) { return b.bookId == book.bookId; });
    else
        _books.append(book);
    emit changed();
}

// Replaces the selection instead of extending it, and takes the list as given without dropping
// duplicates.
void BookFilter::addAll(const QList<Book> &books)
{
    _books = books;
    emit changed();
}

// A QObject cannot be assigned, so only the books are taken over, and without notify listeners
// hear nothing.
void BookFilter::copy(const BookFilter &other, bool notify)
{
    _books = other._books;
    if (notify)
        emit changed();
}

std::optional<Book> BookFilter::first() const
{
    if (_books.isEmpty())
        return std::nullopt;
    return _books.first();
}

qint64 BookFilter::firstId() const
{
    // The caller must expect -404 for an empty selection.
    return _books.isEmpty() ? -404 : _books.first().bookId;
}

QSet<qint64> BookFilter::ids() const
{
    QSet<qint64> out;
    for (const Book &b : _books)
        out.insert(b.bookId);
    return out;
}

std::optional<BookConfig> BookFilter::getBookConfig() const
{
    if (_books.isEmpty())
        return std::nullopt;
    // A configuration is returned only when all books share one range, and a book without a
    // configuration counts as having none. The other settings are then those of the first book.
    const auto range = rangeOf(_books.first());
    for (const Book &b : _books)
        if (rangeOf(b) != range)
            return std::nullopt;
    return _books.first().config;
}

QString BookFilter::getValue() const
{
    QStringList parts;
    for (const Book &b : _books)
        parts << QString::number(b.bookId);
    return parts.join(u',');
}
