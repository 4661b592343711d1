/*
 * Looks up, counts and reorders the books a user owns or belongs to, through queries on the shared
 * database. A row counts as the user's when either `userid` or `memberid` matches, so the same
 * user id is bound twice.
 */
#include "database/book_dao.h"

#include "database/dao_support.h"

const QString BookDao::kTable = QStringLiteral("user_book2");

std::optional<Book> BookDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<Book>(row, [](const Json &r) { return Book::fromJson(r); });
}

QCoro::Task<std::optional<Book>> BookDao::findByUserAndId(std::optional<qint64> bookId, QString userId)
{
    // No id means no query: the caller gets an empty result at once.
    if (!bookId)
        return ready<std::optional<Book>>(std::nullopt);
    const qint64 id = *bookId;
    return DBProvider::db().run<std::optional<Book>>([=](SqlConnection &c) -> std::optional<Book> {
        const auto rows = c.query(kTable, QStringLiteral("bookid=? AND ( userid=? OR memberid=? )"),
            { id, userId, userId }, QString(), 1);
        return rows.empty() ? std::nullopt : read(rows.front());
    });
}

QCoro::Task<int> BookDao::totalCount(QString userId, int visible)
{
    QString sql = QStringLiteral("SELECT bookid FROM user_book2 WHERE (userid=? OR memberid=?)");
    QVariantList args { userId, userId };
    // The condition and its argument are added together, so the placeholders and `args` stay in
    // step.
    if (visible != -1) {
        sql += QStringLiteral(" AND visible=?");
        args << visible;
    }
    return DBProvider::db().run<int>([=](SqlConnection &c) { return int(c.rawQuery(sql, args).size()); });
}

QCoro::Task<> BookDao::reOrder(std::vector<Book> books)
{
    // List position becomes `sort`, from 0, overwriting what each record held; the whole records
    // then go to `saveAll`.
    for (size_t i = 0; i < books.size(); ++i)
        books[i].sort = int(i);
    return saveAll(std::move(books));
}

QCoro::Task<std::optional<Book>> BookDao::change(qint64 bookId, std::function<bool(Book &)> change)
{
    return changeRecord(bookId, &BookDao::read, std::move(change));
}
