#include "modules/shelf_sql.h"

#include <QStringList>

QVariant shelfScalar(Sql &sql, const QString &statement, const QVariantList &values, const QVariant &fallback)
{
    const std::optional<Row> row = sql.one(statement, values);
    return row && !row->isEmpty() ? row->first() : fallback;
}

namespace {
const QString kChangeSequence = QStringLiteral("shelf_change_seq");

OrderedSequence &changeSequence(Sql &sql)
{
    if (!sql.store())
        throw StoreError("change numbers need the store's connection");
    return sql.store()->sequence(kChangeSequence);
}
} // namespace

qint64 nextChange(Sql &sql)
{
    return ChangeNumbers(sql).take();
}

qint64 ChangeNumbers::take()
{
    reserve();
    return _numbers[_at++];
}

void ChangeNumbers::reserve()
{
    if (_at < _numbers.size())
        return;
    _at = 0;
    _numbers.clear();
    if (_sql.postgres()) {
        _numbers = changeSequence(_sql).take(_sql, _block);
        return;
    }
    // SQLite: the counter's row, locked with the database until commit.
    const qint64 end = shelfScalar(_sql,
        QStringLiteral("UPDATE shelf_counter SET value = value + ? WHERE name = 'change' RETURNING value"),
        { _block }, 0)
                           .toLongLong();
    for (qint64 n = end - _block + 1; n <= end; ++n)
        _numbers.push_back(n);
}

void ChangeNumbers::reserveAfter(const QString &first, const QVariantList &firstValues)
{
    if (!_sql.postgres()) {
        _sql.exec(first, firstValues);
        reserve();
        return;
    }
    std::vector<qint64> more = changeSequence(_sql).take(_sql, _block, first, firstValues);
    _numbers.erase(_numbers.begin(), _numbers.begin() + qsizetype(_at));
    _at = 0;
    _numbers.insert(_numbers.end(), more.begin(), more.end());
}

void ChangeNumbers::reserveBy(
    const std::function<std::vector<qint64>(const QString &sequence, qint64 count)> &run)
{
    OrderedSequence &sequence = changeSequence(_sql);
    std::vector<qint64> more = sequence.takeBy(_sql, [&] { return run(sequence.name(), _block); });
    _numbers.erase(_numbers.begin(), _numbers.begin() + qsizetype(_at));
    _at = 0;
    _numbers.insert(_numbers.end(), more.begin(), more.end());
}

std::vector<QVariantList> paddedIdLists(const std::vector<qint64> &ids)
{
    std::vector<QVariantList> lists;
    for (size_t at = 0; at < ids.size(); at += kMostPerStatement) {
        const size_t n = std::min(kMostPerStatement, ids.size() - at);
        size_t padded = 1;
        while (padded < n)
            padded *= 2;
        QVariantList values;
        for (size_t i = 0; i < padded; ++i)
            values << ids[at + std::min(i, n - 1)];
        lists.push_back(std::move(values));
    }
    return lists;
}

QString idArrayValue(const std::vector<qint64> &ids)
{
    QString out = QStringLiteral("{");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QString::number(ids[i]);
    }
    return out + QLatin1Char('}');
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
    if (sql.postgres())
        return changeSequence(sql).mark(sql);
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
