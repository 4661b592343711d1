#include "database/period_bill_cache.h"

#include "core/database/database.h"
#include "database/bill_dao.h"

#include <QSqlQuery>

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <deque>

namespace {

struct Entry {
    qint64 connection;
    qint64 changes;
    qint64 dataVersion;
    QString userId;
    qint64 bookId;
    BillTimeRange range;
    PeriodBillCache::Bills bills;
};

// Two periods: the one shown and the one left last, so stepping back and
// forth reads nothing. Locked: tests run providers of their own, each on a
// database thread of its own.
constexpr size_t kEntries = 2;
std::deque<Entry> &entries()
{
    static std::deque<Entry> e;
    return e;
}
QMutex g_lock;
std::atomic<int> g_fileReads { 0 };

// A number of this connection alone among all the process opened: kept in
// a table of the connection's own temporary schema, which dies with it.
qint64 connectionToken(SqlConnection &c)
{
    static std::atomic<qint64> next { 0 };
    c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS period_cache_mark (token INTEGER)"));
    QSqlQuery q = c.cursor(QStringLiteral("SELECT token FROM temp.period_cache_mark"));
    if (q.next())
        return q.value(0).toLongLong();
    const qint64 token = ++next;
    c.execute(QStringLiteral("INSERT INTO temp.period_cache_mark (token) VALUES (?)"), { token });
    return token;
}

// Rows this connection changed, and a number that moves when another
// connection to the file commits.
std::pair<qint64, qint64> writeMarks(SqlConnection &c)
{
    QSqlQuery changes = c.cursor(QStringLiteral("SELECT total_changes()"));
    const qint64 own = changes.next() ? changes.value(0).toLongLong() : -1;
    QSqlQuery version = c.cursor(QStringLiteral("PRAGMA data_version"));
    const qint64 others = version.next() ? version.value(0).toLongLong() : -1;
    return { own, others };
}

} // namespace

QCoro::Task<PeriodBillCache::Bills> PeriodBillCache::read(
    QString userId, qint64 bookId, BillTimeRange range, Keep keep)
{
    return DBProvider::db().run<Bills>(
        [userId, bookId, range, keep](SqlConnection &c) { return readOn(c, userId, bookId, range, keep); });
}

namespace {

// The cached answer for the period, under the lock; drops what a write
// since made stale.
PeriodBillCache::Bills lookUp(qint64 connection, std::pair<qint64, qint64> marks, const QString &userId,
    qint64 bookId, BillTimeRange range)
{
    auto &cache = entries();
    std::erase_if(cache, [&](const Entry &e) {
        return e.connection != connection || e.changes != marks.first || e.dataVersion != marks.second;
    });
    for (const Entry &e : cache) {
        // The user narrows the rows of book -1 (bills of no book) only.
        if ((bookId == -1 && e.userId != userId) || e.bookId != bookId || e.range.start > range.start
            || e.range.end < range.end)
            continue;
        if (e.range.start == range.start && e.range.end == range.end)
            return e.bills;
        // Inside a period read before: its bills, in the same order.
        auto part = std::make_shared<QList<Bill>>();
        for (const Bill &b : *e.bills)
            if (b.time >= range.start && b.time <= range.end)
                part->append(b);
        return part;
    }
    return {};
}

std::pair<QString, QVariantList> periodWhere(const QString &userId, qint64 bookId, BillTimeRange range)
{
    if (bookId == -1)
        return { QStringLiteral("(userid=? OR userid='') AND bookid=? AND time>=? AND time<=? AND status!=?"),
            { userId, -1, range.start, range.end, 0 } };
    return { QStringLiteral("bookid=? AND time>=? AND time<=? AND status!=?"),
        { bookId, range.start, range.end, 0 } };
}

QList<Bill> readPeriod(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, std::optional<int> limit)
{
    const auto [where, args] = periodWhere(userId, bookId, range);
    AssembleOptions assemble;
    assemble.loadParentCategory = true;
    const QString order = dao_sql::buildOrderSQL(BillDao::billOrderCols(false));
    return BillDao::_assemble(c, BillDao::selectBills(c, where, args, order, limit), true, assemble);
}

} // namespace

PeriodBillCache::Bills PeriodBillCache::peekOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range)
{
    const qint64 connection = connectionToken(c);
    const auto marks = writeMarks(c);
    QMutexLocker locker(&g_lock);
    return lookUp(connection, marks, userId, bookId, range);
}

QList<Bill> PeriodBillCache::firstOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, int count)
{
    return readPeriod(c, userId, bookId, range, std::max(0, count));
}

PeriodBillCache::Bills PeriodBillCache::readOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, Keep keep)
{
    if (Bills held = peekOn(c, userId, bookId, range))
        return held;
    // Read unlocked: another provider's thread need not wait for this one.
    ++g_fileReads;
    QList<Bill> bills = readPeriod(c, userId, bookId, range, std::nullopt);
    if (keep == Keep::NotKept)
        return std::make_shared<const QList<Bill>>(std::move(bills));
    return keepOn(c, userId, bookId, range, std::move(bills));
}

PeriodBillCache::Bills PeriodBillCache::keepOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, QList<Bill> bills)
{
    const qint64 connection = connectionToken(c);
    const auto marks = writeMarks(c);
    auto kept = std::make_shared<const QList<Bill>>(std::move(bills));
    QMutexLocker locker(&g_lock);
    auto &cache = entries();
    cache.push_front({ connection, marks.first, marks.second, userId, bookId, range, kept });
    while (cache.size() > kEntries)
        cache.pop_back();
    return kept;
}

int PeriodBillCache::fileReads()
{
    return g_fileReads.load();
}
