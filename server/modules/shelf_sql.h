#pragma once

#include "store/store.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Shared rules of the book, sync, category and tag modules.

// One value of the first row, or `fallback` when there is no row.
QVariant shelfScalar(Sql &sql, const QString &statement, const QVariantList &values = {},
    const QVariant &fallback = QVariant());
// The change number: every write of a bill takes the next one, and a pull
// answers up to the current one, which never passes a number whose
// transaction has not ended, so no pull skips a change committed later.
// SQLite: a counter row locked by the first writer until commit (writers
// take turns there anyway). PostgreSQL: a sequence with the order kept by
// the server (OrderedSequence), so writers do not wait for one another's
// commits.
qint64 nextChange(Sql &sql);
qint64 currentChange(Sql &sql);

// Change numbers taken a block at a time for a request that writes many
// bills; numbers it does not use are skipped, which nobody notices.
class ChangeNumbers {
public:
    explicit ChangeNumbers(Sql &sql, qint64 block = 1)
        : _sql(sql)
        , _block(std::max<qint64>(block, 1))
    {
    }
    qint64 take();
    // Takes the block now, before the request reads what it is about to
    // change: on SQLite that locks the counter first.
    void reserve();
    // PostgreSQL: runs `first` (one row) and takes the block after it, in
    // one statement; a round trip less for a request that locks first.
    void reserveAfter(const QString &first, const QVariantList &firstValues);
    // PostgreSQL: the block taken by `run`, given the sequence's name and the
    // count; it returns the numbers.
    void reserveBy(const std::function<std::vector<qint64>(const QString &sequence, qint64 count)> &run);

private:
    Sql &_sql;
    qint64 _block;
    std::vector<qint64> _numbers; // ascending
    size_t _at = 0;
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
// The ids in lists of at most kMostPerStatement, each padded with its last
// id to a power of two, for statements where an id named twice changes
// nothing: a few texts again.
std::vector<QVariantList> paddedIdLists(const std::vector<qint64> &ids);
// PostgreSQL: the ids as one array value, "{1,2,3}", bound as
// "?::bigint[]": one text for any number of ids, and one value to send.
QString idArrayValue(const std::vector<qint64> &ids);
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
