#pragma once

#include "bean/book.h"
#include "bean/filter/base_filter.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

// The books a list or statistics page reads, identified by book id.
// Listeners hear `changed` after every change made through the operations.
class BookFilter : public QObject, public BaseFilter<QString> {
    Q_OBJECT
public:
    explicit BookFilter(const std::optional<Book> &book = std::nullopt, QObject *parent = nullptr);

    const QList<Book> &books() const { return _books; }

    // False for none or a book already selected.
    bool addBook(const std::optional<Book> &book);
    bool contains(qint64 bookId) const;
    // False when the book is already selected; otherwise only this book.
    bool singleSelect(const Book &book);
    void toggle(const Book &book);
    void addAll(const QList<Book> &books);
    void copy(const BookFilter &other, bool notify = true);

    std::optional<Book> first() const;
    // -404 when empty.
    qint64 firstId() const;
    QSet<qint64> ids() const;
    bool isEmpty() const { return _books.isEmpty(); }
    // The first book's configuration when every selected book has the same
    // range (none counting as a range of its own); none when they differ.
    std::optional<BookConfig> getBookConfig() const;

    QString getKey() const override { return QStringLiteral("books"); }
    QString getValue() const override;

signals:
    void changed();

private:
    QList<Book> _books;
};
