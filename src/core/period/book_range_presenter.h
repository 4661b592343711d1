#pragma once

#include "bean/book.h"
#include "bean/book_config.h"
#include "core/network/parser/value_parsers.h"
#include "core/presenter/presenter.h"

#include <optional>

// Stores a display range chosen in a period picker in the current book: the
// held book and its row first, then the server's book configuration. When
// the row or the server refuses, the book's previous range is put back, so
// the screen and the server never disagree without the user being told.
class BookRangePresenterImpl : public Presenter {
public:
    enum class Outcome {
        Unchanged, // the book already had that range
        Saved,
        SignedOut, // nobody to save for: nothing stored, nothing posted
    };

    explicit BookRangePresenterImpl(QObject *parent = nullptr);

    // A failure (table, server or network) comes back after the local range
    // has been restored.
    QCoro::Task<Result<Outcome>> saveRange(std::optional<BookConfig> config);

private:
    // The write itself, which outlives the picker: the held book, the row's
    // range column, the server, and the way back when either refuses.
    static QCoro::Task<Result<EmptyValue>> _store(
        QString uid, qint64 bookId, std::optional<BookConfig> previous, std::optional<BookConfig> config);
    // The row's range only; with `onlyFrom`, only while the row still has that range.
    static QCoro::Task<Done> _writeRange(
        qint64 bookId, std::optional<BookConfig> config, std::optional<std::optional<BookConfig>> onlyFrom);
    // The held book with its previous range again, unless the book or its
    // range changed since this save applied it.
    static std::optional<Book> _restore(
        qint64 bookId, const std::optional<BookConfig> &applied, const std::optional<BookConfig> &previous);
};
