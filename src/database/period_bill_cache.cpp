#include "database/period_bill_cache.h"

#include "bean/billlist/bill_groups.h"
#include "bean/billlist/range_bill_list_day.h"
#include "core/database/database.h"
#include "database/bill_dao.h"
#include "database/period_sums_mark.h"

#include <QDateTime>

#include <QSqlQuery>

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <optional>

namespace {

struct Entry {
    qint64 connection;
    qint64 changes;
    qint64 dataVersion;
    // Where the connection's log of changed bills stood, and the marks
    // that tell the log can be trusted since (see changeLogState).
    qint64 logSeq = 0;
    qint64 overflow = 0;
    qint64 schema = 0;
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
std::atomic<int> g_sumReads { 0 };
std::atomic<int> g_sumPatches { 0 };

// The figures of one local day of a summed period.
struct DayPart {
    qint64 time = 0; // the newest bill's
    qint64 bills = 0;
    StatSet statSet;
};

// The figures of the one period last summed (the shown one), by day, and
// where the connection's log of changed bills stood (see Entry).
struct SumsEntry {
    qint64 connection = -1;
    qint64 changes = -1;
    qint64 dataVersion = -1;
    qint64 logSeq = 0;
    qint64 overflow = 0;
    qint64 schema = 0;
    QString userId;
    qint64 bookId = 0;
    BillTimeRange range;
    std::map<qint64, DayPart> days;
    PeriodBillCache::Sums sums;
};
SumsEntry &sumsEntry()
{
    static SumsEntry e;
    return e;
}

// Bills this connection changed are logged by temporary triggers (they see
// this connection's writes only, and die with it), so a period read before a
// save is brought up to date by reading the few rows the save touched. The
// log keeps at most this many rows; past it, `overflow` counts what it
// left out and the period is read again.
constexpr int kLoggedChanges = 256;

// Each change costs one look at the one-row mark table while the log has
// room, and only that once it is full (a large import pays little).
// (A trigger names the tables it writes unqualified; these are the temporary ones.)
void createChangeLog(SqlConnection &c)
{
    c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS period_cache_changes (seq INTEGER PRIMARY KEY "
                             "AUTOINCREMENT, id, time, type)"));
    const auto trigger = [&](const char *name, const char *event, const QStringList &rows) {
        QString body = QStringLiteral("UPDATE period_cache_mark SET logged = logged + %1;").arg(rows.size());
        for (const QString &row : rows)
            body += QStringLiteral(
                "INSERT INTO period_cache_changes (id, time, type) VALUES (%1.id, %1.time, %1.type);")
                        .arg(row);
        const QString room = QStringLiteral("(SELECT logged FROM temp.period_cache_mark)");
        c.execute(
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER %2 ON main.user_bill WHEN %3 < %4 "
                           "BEGIN %5 END")
                .arg(QLatin1String(name), QLatin1String(event), room)
                .arg(kLoggedChanges)
                .arg(body));
        c.execute(QStringLiteral(
            "CREATE TEMP TRIGGER IF NOT EXISTS %1_full AFTER %2 ON main.user_bill WHEN %3 >= %4 "
            "BEGIN UPDATE period_cache_mark SET overflow = overflow + 1; END")
                      .arg(QLatin1String(name), QLatin1String(event), room)
                      .arg(kLoggedChanges));
    };
    trigger("period_cache_on_insert", "INSERT", { QStringLiteral("new") });
    trigger("period_cache_on_update", "UPDATE", { QStringLiteral("old"), QStringLiteral("new") });
    trigger("period_cache_on_delete", "DELETE", { QStringLiteral("old") });
    // A bill saved over one of the same id replaces it without a delete to
    // see: the row it replaces is logged before, so its day is known.
    c.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS period_cache_on_replace BEFORE INSERT ON "
                             "main.user_bill WHEN (SELECT logged FROM temp.period_cache_mark) < %1 BEGIN "
                             "INSERT INTO period_cache_changes (id, time, type) SELECT id, time, type FROM "
                             "main.user_bill WHERE id = new.id; END")
                  .arg(kLoggedChanges));
    // The bills carry their categories and tags: a change to either is read
    // again whole.
    for (const char *table : { "category", "bill_tags8" })
        for (const char *event : { "INSERT", "UPDATE", "DELETE" })
            c.execute(
                QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS period_cache_on_%1_%2 AFTER %2 ON main.%1 "
                               "BEGIN UPDATE period_cache_mark SET overflow = overflow + 1; END")
                    .arg(QLatin1String(table), QLatin1String(event)));
}

// The triggers above: two for each change of a bill and one before a bill
// is saved, one for each change of a category or tag.
constexpr int kLogTriggers = 3 * 2 + 1 + 2 * 3;

// A number of this connection alone among all the process opened: kept in
// a table of the connection's own temporary schema, which dies with it.
qint64 connectionToken(SqlConnection &c)
{
    static std::atomic<qint64> next { 0 };
    c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS period_cache_mark "
                             "(token INTEGER, logged INTEGER DEFAULT 0, overflow INTEGER DEFAULT 0)"));
    QSqlQuery q = c.cursor(QStringLiteral("SELECT token FROM temp.period_cache_mark"));
    if (q.next())
        return q.value(0).toLongLong();
    const qint64 token = ++next;
    c.execute(QStringLiteral("INSERT INTO temp.period_cache_mark (token) VALUES (?)"), { token });
    // Nothing of this connection is kept yet: the log may start now.
    try {
        createChangeLog(c);
    } catch (const std::exception &) {
        // No bill table yet: made when one is (changeLogState).
    }
    return token;
}

struct LogState {
    qint64 seq = 0; // the last logged change
    qint64 overflow = 0; // changes left out of the log; -1: no log
    qint64 schema = 0; // the file's schema: a table made anew has no triggers
};

qint64 scalar(SqlConnection &c, const QString &sql)
{
    QSqlQuery q = c.cursor(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

LogState changeLogState(SqlConnection &c)
{
    LogState s;
    s.schema = scalar(c, QStringLiteral("PRAGMA main.schema_version"));
    const qint64 triggers = scalar(c,
        QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type='trigger' AND name LIKE "
                       "'period_cache_on_%'"));
    if (triggers != kLogTriggers) {
        // The bill table was made anew (its triggers went with it) or came
        // after the first use: what was written meanwhile is not in the
        // log, so the count moves past every entry's and nothing kept
        // before is patched.
        s.overflow = -1;
        try {
            createChangeLog(c);
            c.execute(QStringLiteral("UPDATE temp.period_cache_mark SET overflow = abs(overflow) + 1"));
        } catch (const std::exception &) {
            // No bill table yet: every stale period is read again.
        }
        return s;
    }
    s.overflow = scalar(c, QStringLiteral("SELECT overflow FROM temp.period_cache_mark"));
    // The last number given, which a trimmed log keeps counting on from.
    s.seq = scalar(c,
        QStringLiteral(
            "SELECT ifnull((SELECT seq FROM temp.sqlite_sequence WHERE name='period_cache_changes'), 0)"));
    return s;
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
    // An entry this connection's writes made stale stays, to be patched.
    std::erase_if(
        cache, [&](const Entry &e) { return e.connection != connection || e.dataVersion != marks.second; });
    for (const Entry &e : cache) {
        if (e.changes != marks.first)
            continue;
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

// With `timeTested` the time terms are written so that no index seeks them:
// a statement that seeks a few kinds of the sums index then tests the
// times of each kind's rows there.
std::pair<QString, QVariantList> periodWhere(
    const QString &userId, qint64 bookId, BillTimeRange range, bool timeTested = false)
{
    const QString time
        = timeTested ? QStringLiteral("+time>=? AND +time<=?") : QStringLiteral("time>=? AND time<=?");
    if (bookId == -1)
        return { QStringLiteral("(userid=? OR userid='') AND bookid=? AND ") + time
                + QStringLiteral(" AND status!=?"),
            { userId, -1, range.start, range.end, 0 } };
    return { QStringLiteral("bookid=? AND ") + time + QStringLiteral(" AND status!=?"),
        { bookId, range.start, range.end, 0 } };
}

QList<Bill> readPeriod(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range,
    std::optional<int> limit, const QList<qint64> &onlyIds = {})
{
    auto [where, args] = periodWhere(userId, bookId, range);
    if (!onlyIds.isEmpty()) {
        QStringList marks;
        for (qint64 id : onlyIds) {
            marks << QStringLiteral("?");
            args << id;
        }
        where += QStringLiteral(" AND id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    AssembleOptions assemble;
    assemble.loadParentCategory = true;
    const QString order = dao_sql::buildOrderSQL(BillDao::billOrderCols(false));
    return BillDao::_assemble(c, BillDao::selectBills(c, where, args, order, limit), true, assemble);
}

// Drops the log rows no entry of this connection needs any more. The
// connection's count of changed rows moves with it: marks are read after.
void trimLog(SqlConnection &c, qint64 connection, qint64 overflow, qint64 upTo)
{
    {
        QMutexLocker locker(&g_lock);
        // Entries that missed changes are never patched: they hold nothing back.
        for (const Entry &e : entries())
            if (e.connection == connection && e.overflow == overflow)
                upTo = std::min(upTo, e.logSeq);
        const SumsEntry &sums = sumsEntry();
        if (sums.sums && sums.connection == connection && sums.overflow == overflow)
            upTo = std::min(upTo, sums.logSeq);
    }
    if (upTo <= 0)
        return;
    c.execute(QStringLiteral("DELETE FROM temp.period_cache_changes WHERE seq<=?"), { upTo });
    c.execute(QStringLiteral(
        "UPDATE temp.period_cache_mark SET logged = (SELECT count(*) FROM temp.period_cache_changes)"));
}

// The read's order: time, pack id and id, newest first.
bool newerThan(const Bill &a, const Bill &b)
{
    if (a.time != b.time)
        return a.time > b.time;
    if (a.packId != b.packId)
        return a.packId > b.packId;
    return a.id > b.id;
}

// `held` with the bills of `ids` as the file has them now.
QList<Bill> patched(const QList<Bill> &held, const QSet<qint64> &ids, QList<Bill> now)
{
    std::sort(now.begin(), now.end(), newerThan);
    QList<Bill> out;
    out.reserve(held.size() + now.size());
    auto next = now.begin();
    for (const Bill &b : held) {
        if (ids.contains(b.id))
            continue;
        while (next != now.end() && newerThan(*next, b))
            out.append(std::move(*next++));
        out.append(b);
    }
    while (next != now.end())
        out.append(std::move(*next++));
    return out;
}

// Refunds and reimbursement records are shown inside the bills they belong
// to, which may lie in the period while they do not: a change of one, or of
// a bill that is gone from the file, is read again whole.
bool servesAsSubBill(SqlConnection &c, const QList<Bill> &held, const QSet<qint64> &ids)
{
    if (ids.isEmpty())
        return false;
    const auto subBill = [](int type) { return type == Bill::Refund || type == Bill::BaoxiaoRecord; };
    QStringList marks;
    QVariantList args;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        args << id;
    }
    QSet<qint64> found;
    QSqlQuery q = c.cursor(QStringLiteral("SELECT id, type FROM user_bill WHERE id IN (")
            + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        args);
    while (q.next()) {
        if (subBill(q.value(1).toInt()))
            return true;
        found.insert(q.value(0).toLongLong());
    }
    if (found.size() == ids.size())
        return false;
    // Deleted from the file: a sub-bill unless it was one of the period's own other bills.
    QSet<qint64> gone = ids - found;
    for (const Bill &b : held)
        if (gone.remove(b.id) && subBill(b.type))
            return true;
    return !gone.isEmpty();
}

} // namespace

void PeriodBillCache::setChangeLogAsideOn(SqlConnection &c)
{
    // changeLogState finds fewer triggers than it makes and starts anew.
    for (const Json &row : c.rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_temp_master WHERE type='trigger' AND name LIKE 'period_cache_on_%'")))
        c.execute(QStringLiteral("DROP TRIGGER temp.") + fromStd(row["name"].get<std::string>()));
}

PeriodBillCache::Bills PeriodBillCache::patchOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range)
{
    const qint64 connection = connectionToken(c);
    const auto marks = writeMarks(c);
    const LogState log = changeLogState(c);
    if (log.overflow < 0)
        return {};
    std::optional<Entry> stale;
    {
        QMutexLocker locker(&g_lock);
        for (const Entry &e : entries()) {
            if (e.connection != connection || e.dataVersion != marks.second || e.changes == marks.first
                || e.overflow != log.overflow || e.schema != log.schema || e.logSeq > log.seq)
                continue;
            if ((bookId == -1 && e.userId != userId) || e.bookId != bookId || e.range.start > range.start
                || e.range.end < range.end)
                continue;
            stale = e;
            break;
        }
    }
    if (!stale)
        return {};
    QSet<qint64> ids;
    QSqlQuery q = c.cursor(
        QStringLiteral("SELECT DISTINCT id FROM temp.period_cache_changes WHERE seq>?"), { stale->logSeq });
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    // Many rows changed: reading the period again costs less than merging.
    constexpr qsizetype kPatchedRows = 200;
    if (ids.size() > kPatchedRows)
        return {};
    if (servesAsSubBill(c, *stale->bills, ids))
        return {};
    Bills bills = stale->bills;
    if (!ids.isEmpty()) {
        QList<Bill> now = readPeriod(c, stale->userId, stale->bookId, stale->range, std::nullopt,
            QList<qint64>(ids.cbegin(), ids.cend()));
        const bool touched = !now.isEmpty()
            || std::any_of(stale->bills->cbegin(), stale->bills->cend(),
                [&ids](const Bill &b) { return ids.contains(b.id); });
        // Bills of other periods or books only: the very list stays, and
        // nothing is drawn again.
        if (touched)
            bills = std::make_shared<const QList<Bill>>(patched(*stale->bills, ids, std::move(now)));
    }
    {
        QMutexLocker locker(&g_lock);
        std::erase_if(entries(), [&](const Entry &e) { return e.bills == stale->bills; });
    }
    trimLog(c, connection, log.overflow, log.seq);
    const auto after = writeMarks(c);
    {
        QMutexLocker locker(&g_lock);
        auto &cache = entries();
        Entry fresh = *stale;
        fresh.changes = after.first;
        fresh.dataVersion = marks.second; // another connection's commit since is read again
        fresh.logSeq = log.seq;
        fresh.bills = bills;
        cache.push_front(fresh);
        while (cache.size() > kEntries)
            cache.pop_back();
    }
    return peekOn(c, userId, bookId, range);
}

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
    if (Bills patched = patchOn(c, userId, bookId, range))
        return patched;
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
    const LogState log = changeLogState(c);
    if (log.overflow >= 0)
        trimLog(c, connection, log.overflow, log.seq);
    const auto marks = writeMarks(c);
    auto kept = std::make_shared<const QList<Bill>>(std::move(bills));
    QMutexLocker locker(&g_lock);
    auto &cache = entries();
    // A read of the same period replaces the one before.
    std::erase_if(cache, [&](const Entry &e) {
        return e.connection == connection && e.userId == userId && e.bookId == bookId
            && e.range.start == range.start && e.range.end == range.end;
    });
    cache.push_front({ connection, marks.first, marks.second, log.seq, log.overflow, log.schema, userId,
        bookId, range, kept });
    while (cache.size() > kEntries)
        cache.pop_back();
    return kept;
}

namespace {
// Adds the figures of later bills to those of the bills before them, as the
// list's one walk over all of them would: every part and count as it is
// (StatSet::copy would count each part once and drop the negative ones).
void addLaterBills(StatSet &to, const StatSet &from)
{
    static constexpr double StatSet::*kParts[] = { &StatSet::incomeIn, &StatSet::baoxiaoIn,
        &StatSet::refundIn, &StatSet::transferIn, &StatSet::creditHuanKuanIn, &StatSet::zhaiwuShouKuanIn,
        &StatSet::zhaiwuLixiInflow, &StatSet::pureIncome, &StatSet::baoxiaoIncome, &StatSet::refundIncome,
        &StatSet::refundSpend, &StatSet::zhaiwuDebtIn, &StatSet::zhaiwuLixiIncome, &StatSet::spendOut,
        &StatSet::baoxiaoOut, &StatSet::transferOut, &StatSet::transferFeeOut, &StatSet::creditHuanKuanOut,
        &StatSet::zhaiwuLoanOut, &StatSet::zhaiwuHuanKuanOut, &StatSet::zhaiwuLixiOutflow,
        &StatSet::pureSpend, &StatSet::baoxiaoSpend, &StatSet::transferFee, &StatSet::zhaiwuLixiSpend,
        &StatSet::totalBaoXiao, &StatSet::notBaoXiao, &StatSet::hasBaoXiao, &StatSet::baoxiaoWithRefund,
        &StatSet::transfer, &StatSet::creditHuanKuan, &StatSet::coupon, &StatSet::edBaoxiao, &StatSet::refund,
        &StatSet::totalFlagBoth, &StatSet::totalFlagNotBudget, &StatSet::totalFlagNotCount };
    static constexpr qint64 StatSet::*kCounts[] = { &StatSet::transferCount, &StatSet::creditHuanKuanCount,
        &StatSet::spendCount, &StatSet::incomeCount, &StatSet::totalBaoXiaoCount, &StatSet::notBaoXiaoCount,
        &StatSet::refundCount, &StatSet::imageCount };
    static_assert(sizeof(StatSet)
            == sizeof(kParts) / sizeof(kParts[0]) * sizeof(double)
                + sizeof(kCounts) / sizeof(kCounts[0]) * sizeof(qint64),
        "every part of StatSet is added");
    for (double StatSet::*part : kParts)
        to.*part += from.*part;
    for (qint64 StatSet::*count : kCounts)
        to.*count += from.*count;
}
} // namespace

PeriodDaySums PeriodDaySums::of(const BillListCore &dayList)
{
    PeriodDaySums out;
    for (const BillListRow &row : dayList.items())
        if (row.isGroup())
            out.days.push_back({ static_cast<const BillGroupDay *>(row.group)->time, row.group->statSet });
    out.total = dayList.statSet();
    out.bills = dayList.bills().size();
    return out;
}

qint64 PeriodBillCache::countOn(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range)
{
    const auto [where, args] = periodWhere(userId, bookId, range);
    QSqlQuery q = c.cursor(QStringLiteral("SELECT count(*) FROM user_bill WHERE ") + where, args);
    return q.next() ? q.value(0).toLongLong() : 0;
}

QList<Bill> PeriodBillCache::daysBeforeOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range, qint64 before, int count)
{
    const BillTimeRange part { range.start, std::min(range.end, before - 1) };
    if (part.end < part.start)
        return {};
    // Where the `count`th bill lies, from the index alone: the read then
    // takes its whole day in one go.
    auto [where, args] = periodWhere(userId, bookId, part);
    args << std::max(0, count - 1);
    QSqlQuery q = c.cursor(QStringLiteral("SELECT time FROM user_bill WHERE ") + where
            + QStringLiteral(" ORDER BY time DESC LIMIT 1 OFFSET ?"),
        args);
    qint64 from = part.start;
    if (q.next()) {
        const qint64 dayStart
            = QDateTime::fromSecsSinceEpoch(q.value(0).toLongLong()).date().startOfDay().toSecsSinceEpoch();
        from = std::max(part.start, dayStart);
    }
    return readPeriod(c, userId, bookId, BillTimeRange { from, part.end }, std::nullopt);
}

namespace {

// The local day (by its start, within the range) of a time.
qint64 dayKey(qint64 time, BillTimeRange range)
{
    return std::max(range.start, QDateTime::fromSecsSinceEpoch(time).date().startOfDay().toSecsSinceEpoch());
}

// The summed bills' figures of each local day, from the table alone: what
// the list's walk adds for each of them. The table groups them by half
// hours from the first day's start (local days start on one of them in
// every zone that shifts its clocks by half hours or hours).
void addSummedDays(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range,
    std::map<qint64, DayPart> &out)
{
    constexpr qint64 kPart = 1800;
    const qint64 origin = QDateTime::fromSecsSinceEpoch(range.start).date().startOfDay().toSecsSinceEpoch();
    auto [where, args] = periodWhere(userId, bookId, range);
    args.prepend(origin);
    QSqlQuery q = c.cursor(
        QStringLiteral("SELECT (time-?)/%1, type, max(time), count(*),"
                       " total(CASE WHEN money>0 THEN money ELSE 0 END), sum(money>0), total(money),"
                       " total(CASE WHEN ifnull(assetid,-1)=-1 THEN money ELSE 0 END),"
                       " total(CASE WHEN ifnull(fromid,-1)=-1 THEN money ELSE 0 END),"
                       " total(CASE WHEN ifnull(fromid,-1)!=-1 AND ifnull(targetid,-1)=-1"
                       " THEN money ELSE 0 END) FROM %2 WHERE ")
                .arg(kPart)
                .arg(QLatin1String(kBillsBySums))
            + where + periodSumsMarkIs(true) + QStringLiteral(" GROUP BY 1, 2"),
        args);
    qint64 lastPart = -1;
    DayPart *day = nullptr;
    while (q.next()) {
        const qint64 part = q.value(0).toLongLong();
        if (!day || part != lastPart) {
            day = &out[dayKey(origin + part * kPart, range)];
            lastPart = part;
        }
        day->time = std::max(day->time, q.value(2).toLongLong());
        day->bills += q.value(3).toLongLong();
        const double positive = q.value(4).toDouble();
        const qint64 positives = q.value(5).toLongLong();
        StatSet &s = day->statSet;
        switch (q.value(1).toInt()) {
        case Bill::Spend:
            s.pureSpend += positive;
            s.spendCount += positives;
            s.spendOut += q.value(7).toDouble();
            break;
        case Bill::Income:
            s.pureIncome += positive;
            s.incomeCount += positives;
            s.incomeIn += q.value(7).toDouble();
            break;
        case Bill::Transfer:
            s.transfer += q.value(6).toDouble();
            s.transferCount += positives;
            s.transferOut += q.value(8).toDouble();
            s.transferIn += q.value(9).toDouble();
            break;
        default:
            break;
        }
    }
}

// Adds the figures of the range's bills to the days they fall on: the
// table sums the plain ones; the others are read, a few thousand at a time,
// and summed as the list groups them. Their ids come from the sums' index
// alone (the book and time index would work the mark out for every bill of
// the period). False when an amount below a cent (never in a summed bill)
// is met: summed in parts it could round another way than in the list's
// one walk.
bool addDays(SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range,
    std::map<qint64, DayPart> &days)
{
    QList<qint64> others;
    {
        // On the plain time range SQLite 3.40 skips through every kind,
        // book and type of the sums index; the few rows of these kinds are
        // sought by kind and book, their times tested in the index.
        auto [where, args] = periodWhere(userId, bookId, range, true);
        QSqlQuery q = c.cursor(
            QStringLiteral("SELECT id, typeof(money) IN ('integer','real') AND round(money,2)!=money"
                           " FROM %1 WHERE ")
                    .arg(QLatin1String(kBillsBySums))
                + where + periodSumsMarkIs(false) + QStringLiteral(" ORDER BY time DESC"),
            args);
        while (q.next()) {
            if (q.value(1).toBool())
                return false;
            others << q.value(0).toLongLong();
        }
    }
    addSummedDays(c, userId, bookId, range, days);
    constexpr qsizetype kPartBills = 2000;
    for (qsizetype i = 0; i < others.size(); i += kPartBills) {
        QList<Bill> part = readPeriod(c, userId, bookId, range, std::nullopt, others.mid(i, kPartBills));
        for (const Bill &b : std::as_const(part))
            ++days[dayKey(b.time, range)].bills;
        RangeBillListDay list(false);
        list.refresh(std::move(part), true);
        for (const PeriodDaySums::Day &d : PeriodDaySums::of(list).days) {
            DayPart &day = days[dayKey(d.time, range)];
            day.time = std::max(day.time, d.time);
            addLaterBills(day.statSet, d.statSet);
        }
    }
    return true;
}

PeriodBillCache::Sums sumsOf(const std::map<qint64, DayPart> &days)
{
    auto sums = std::make_shared<PeriodDaySums>();
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        sums->days.push_back({ it->second.time, it->second.statSet });
        sums->bills += it->second.bills;
        addLaterBills(sums->total, it->second.statSet);
    }
    return sums;
}

// The local days (by their start, within the range) of the bills this
// connection changed since `logSeq`, as they were and as they are; none
// when the figures of other bills may have changed with them (a refund or
// reimbursement record, shown inside the bill it belongs to) or too many
// changed to be worth it.
std::optional<QSet<qint64>> changedDays(SqlConnection &c, qint64 logSeq, BillTimeRange range)
{
    constexpr int kPatchedRows = 400;
    QSqlQuery q = c.cursor(
        QStringLiteral("SELECT DISTINCT time, type FROM temp.period_cache_changes WHERE seq>? LIMIT ?"),
        { logSeq, kPatchedRows + 1 });
    QSet<qint64> days;
    int rows = 0;
    while (q.next()) {
        if (++rows > kPatchedRows)
            return std::nullopt;
        const int type = q.value(1).toInt();
        if (q.value(1).isNull() || type == Bill::Refund || type == Bill::BaoxiaoRecord)
            return std::nullopt;
        if (q.value(0).isNull())
            return std::nullopt;
        const qint64 time = q.value(0).toLongLong();
        if (time >= range.start && time <= range.end)
            days.insert(dayKey(time, range));
    }
    return days;
}

} // namespace

PeriodBillCache::Sums PeriodBillCache::sumsOn(
    SqlConnection &c, const QString &userId, qint64 bookId, BillTimeRange range)
{
    const qint64 connection = connectionToken(c);
    const auto marks = writeMarks(c);
    const LogState log = changeLogState(c);
    std::optional<SumsEntry> held;
    {
        QMutexLocker locker(&g_lock);
        const SumsEntry &e = sumsEntry();
        if (e.sums && e.connection == connection && e.dataVersion == marks.second && e.userId == userId
            && e.bookId == bookId && e.range.start == range.start && e.range.end == range.end) {
            if (e.changes == marks.first)
                return e.sums;
            held = e;
        }
    }
    // Written since by this connection alone: only the days its changes
    // touched are summed again; changes elsewhere keep the very figures.
    std::optional<QSet<qint64>> touched;
    if (held && held->sums->exact && log.overflow >= 0 && held->overflow == log.overflow
        && held->schema == log.schema && held->logSeq <= log.seq)
        touched = changedDays(c, held->logSeq, range);
    std::map<qint64, DayPart> days;
    Sums sums;
    bool exact = true;
    if (touched) {
        ++g_sumPatches;
        days = held->days;
        for (qint64 day : std::as_const(*touched))
            days.erase(day);
        for (qint64 day : std::as_const(*touched)) {
            const qint64 end
                = QDateTime::fromSecsSinceEpoch(day).date().addDays(1).startOfDay().toSecsSinceEpoch() - 1;
            exact
                = exact && addDays(c, userId, bookId, BillTimeRange { day, std::min(end, range.end) }, days);
        }
        sums = touched->isEmpty() ? held->sums : sumsOf(days);
    } else {
        ++g_sumReads;
        exact = addDays(c, userId, bookId, range, days);
        sums = sumsOf(days);
    }
    if (!exact) {
        auto none = std::make_shared<PeriodDaySums>();
        none->exact = false;
        sums = none;
        days.clear();
    }
    SumsEntry kept { connection, marks.first, marks.second, log.seq, log.overflow, log.schema, userId, bookId,
        range, std::move(days), sums };
    {
        QMutexLocker locker(&g_lock);
        sumsEntry() = std::move(kept);
    }
    // The connection's count of changed rows moves with the log's trimming.
    if (log.overflow >= 0)
        trimLog(c, connection, log.overflow, log.seq);
    const auto after = writeMarks(c);
    QMutexLocker locker(&g_lock);
    if (sumsEntry().sums == sums)
        sumsEntry().changes = after.first;
    return sums;
}

int PeriodBillCache::sumReads()
{
    return g_sumReads.load();
}

int PeriodBillCache::sumPatches()
{
    return g_sumPatches.load();
}

int PeriodBillCache::fileReads()
{
    return g_fileReads.load();
}
