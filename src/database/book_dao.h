#pragma once

#include "bean/book.h"
#include "database/base_dao.h"

// The user's books ("user_book2"), keyed by "bookid". A book belongs to a
// user who owns it ("userid") or is its member ("memberid").
class BookDao : public BaseDao<Book> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    QString getPKName() const override { return QStringLiteral("bookid"); }
    std::optional<Book> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    QCoro::Task<std::optional<Book>> findByUserAndId(std::optional<qint64> bookId, QString userId);
    // visible -1: shown and hidden alike.
    QCoro::Task<int> totalCount(QString userId, int visible);
    QCoro::Task<> reOrder(std::vector<Book> books);
    // Reads the row and writes back only the columns `change` altered; none
    // when it is gone.
    QCoro::Task<std::optional<Book>> change(qint64 bookId, std::function<bool(Book &)> change);

    static std::optional<Book> read(const std::optional<Json> &row);
};
