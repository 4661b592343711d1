#pragma once

#include "store/store.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <optional>

// Shared rules of the book, sync, category and tag modules.

// One value of the first row, or `fallback` when there is no row.
QVariant shelfScalar(Sql &sql, const QString &statement, const QVariantList &values = {},
    const QVariant &fallback = QVariant());
// The change number: every write of a bill takes the next one. Its row is
// locked by the first writer until commit, so numbers are committed in order
// and a pull that reads the current number never skips one committed later.
qint64 nextChange(Sql &sql);
qint64 currentChange(Sql &sql);

// Change numbers taken a block at a time for a request that writes many
// bills; numbers it does not use are skipped, which nobody notices.
class ChangeNumbers {
public:
    explicit ChangeNumbers(Sql &sql, qint64 block = 1)
        : _sql(sql)
        , _block(block)
    {
    }
    qint64 take();
    // Takes the block now (and with it the counter's lock), before the
    // request reads what it is about to change.
    void reserve();

private:
    Sql &_sql;
    qint64 _block;
    qint64 _next = 0;
    qint64 _end = 0; // exclusive
};

// Statements over a list of ids or rows take it in runs of these sizes
// (64, 32, ... 1), so a few texts cover every length and stay prepared.
inline constexpr size_t kMostPerStatement = 64;
template<class Run> void forEachRun(size_t count, Run &&run)
{
    size_t at = 0;
    for (size_t size = kMostPerStatement; size > 0; size /= 2)
        for (; count - at >= size; at += size)
            run(at, size);
}
// "?,?,?" for n values; "(?,?),(?,?)" for rows of values.
QString placeholders(size_t n);
QString rowPlaceholders(int columns, size_t rows);

// Where a bill, category or tag of a book lives. A user's default book -1 is
// their own; every other book is shared by its members.
QString shelfOf(qint64 bookId, const QString &userId);
// Whether the user may read and change the book's rows.
bool mayUseBook(Sql &sql, qint64 bookId, const QString &userId);
bool mayUseShelf(Sql &sql, const QString &shelf, const QString &userId);
bool ownsBook(Sql &sql, qint64 bookId, const QString &userId);

// A request field that must be an integer.
std::optional<qint64> fieldInt(const QString &text);
