#include "modules/shelf_sql.h"

#include <QStringList>

QVariant shelfScalar(Sql &sql, const QString &statement, const QVariantList &values, const QVariant &fallback)
{
    const std::optional<Row> row = sql.one(statement, values);
    return row && !row->isEmpty() ? row->first() : fallback;
}

namespace {
// The counter after adding `by`; its row stays locked until commit.
qint64 advanceChange(Sql &sql, qint64 by)
{
    return shelfScalar(sql,
        QStringLiteral("UPDATE shelf_counter SET value = value + ? WHERE name = 'change' RETURNING value"),
        { by }, 0)
        .toLongLong();
}
} // namespace

qint64 nextChange(Sql &sql)
{
    return advanceChange(sql, 1);
}

qint64 ChangeNumbers::take()
{
    reserve();
    return _next++;
}

void ChangeNumbers::reserve()
{
    if (_next == _end) {
        _end = advanceChange(_sql, _block) + 1;
        _next = _end - _block;
    }
}

QString placeholders(size_t n)
{
    return QStringList(qsizetype(n), QStringLiteral("?")).join(QLatin1Char(','));
}

QString rowPlaceholders(int columns, size_t rows)
{
    const QString row = QLatin1Char('(') + placeholders(size_t(columns)) + QLatin1Char(')');
    return QStringList(qsizetype(rows), row).join(QLatin1Char(','));
}

qint64 currentChange(Sql &sql)
{
    return shelfScalar(sql, QStringLiteral("SELECT value FROM shelf_counter WHERE name = 'change'"), {}, 0)
        .toLongLong();
}

QString shelfOf(qint64 bookId, const QString &userId)
{
    return bookId == -1 ? QStringLiteral("u:") + userId : QStringLiteral("b:") + QString::number(bookId);
}

bool mayUseBook(Sql &sql, qint64 bookId, const QString &userId)
{
    if (bookId == -1)
        return true;
    return sql
        .one(QStringLiteral("SELECT 1 AS one FROM book_member m JOIN book b ON b.bookid = m.bookid "
                            "WHERE m.bookid = ? AND m.userid = ? AND b.deleted = 0"),
            { bookId, userId })
        .has_value();
}

bool mayUseShelf(Sql &sql, const QString &shelf, const QString &userId)
{
    if (shelf.startsWith(QLatin1String("u:")))
        return shelf.mid(2) == userId;
    const std::optional<qint64> book = fieldInt(shelf.mid(2));
    return book && *book != -1 && mayUseBook(sql, *book, userId);
}

bool ownsBook(Sql &sql, qint64 bookId, const QString &userId)
{
    return sql
        .one(QStringLiteral("SELECT 1 AS one FROM book WHERE bookid = ? AND owner = ? AND deleted = 0"),
            { bookId, userId })
        .has_value();
}

std::optional<qint64> fieldInt(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
