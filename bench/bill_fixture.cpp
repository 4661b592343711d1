/*
 * Builds SQLite databases of made-up bills, keeps them on disk and hands them to benchmarks as
 * open connections or providers. ensureBillFixture returns a finished file if there is one;
 * otherwise it fills a temporary file in one transaction and renames it into place.
 * openBillFixture and fixtureProvider go through it on a first request, then answer from a map:
 * the former's own static one, the latter's passed in by the caller. The generator has a fixed
 * seed, so figures from separate runs rest on the same bills. bareRows is the plain Qt read to
 * measure other readers against.
 */
#include "bill_fixture.h"

#include "common/time/local_date.h"
#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Sixteen entries, to match rng.bounded(16) below; three are empty, so about 3 bills in 16 carry
// no remark.
const char *const kRemarks[] = { "午餐", "晚饭和同事", "打车回家", "超市买菜", "咖啡", "房租", "电影票",
    "地铁", "水电费", "话费充值", "早餐包子", "周末咖啡店", "书", "", "", "" };

// Throws on failure, so a refused insert ends the build instead of leaving a file with fewer bills
// than its name says.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

} // namespace

OpenBillFixture &openBillFixture(
    int count, const QString &connection, const std::function<void(SqlConnection &)> &prepare)
{
    // Keyed by the connection name alone: `count` and `prepare` matter only on the first call for
    // a name. References into a std::map stay valid as entries are added, so callers may keep the
    // result.
    static std::map<QString, OpenBillFixture> open;
    auto it = open.find(connection);
    if (it != open.end())
        return it->second;
    const QString path = ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), count);
    OpenBillFixture f;
    f.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    f.db.setDatabaseName(path);
    f.db.open();
    f.conn = std::make_unique<SqlConnection>(f.db);
    DbSchema::configureConnection(*f.conn);
    if (prepare)
        prepare(*f.conn);
    return open.emplace(connection, std::move(f)).first->second;
}

// The key is the count alone, so `text` only matters when the entry is made; a caller that wants
// both kinds for one count needs two maps.
DBProvider &fixtureProvider(std::map<int, std::unique_ptr<DBProvider>> &open, int count, FixtureText text)
{
    auto it = open.find(count);
    if (it == open.end())
        it = open.emplace(count,
                     DBProvider::createForFile(
                         ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), count, text)))
                 .first;
    return *it->second;
}

int bareRows(QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    // Set before the query runs, so that Qt need not keep rows already passed.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &a : args)
        q.addBindValue(a);
    q.exec();
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        // DoNotOptimize keeps the compiler from dropping reads whose values nobody uses.
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++n;
    }
    return n;
}

qint64 fixtureMonthStart(int year, int month)
{
    return localSeconds(year, month, 1);
}

QString ensureBillFixture(const QString &dir, int count, FixtureText text)
{
    QDir().mkpath(dir);
    const bool varied = text == FixtureText::Varied;
    // The name changes with the layout, so a file kept by an older layout
    // is not taken for this one.
    const QString path = QDir(dir).filePath(
        QString::fromLatin1(varied ? "bills_varied_%1_c.db" : "bills_%1_c.db").arg(count));
    if (QFile::exists(path))
        return path;
    // Built under another name and renamed at the end, so an interrupted build never passes the
    // exists test above; its leftover is removed here by the next one.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the life of `db`, `c` and the query before removeDatabase, which
        // needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(tmp);
        if (!db.open())
            throw std::runtime_error("cannot open fixture");
        SqlConnection c(db);
        // Without a journal a failed build cannot be rolled back, which costs nothing here: the
        // half-made file is thrown away.
        c.execute(QStringLiteral("PRAGMA journal_mode=OFF"));
        c.execute(QStringLiteral("PRAGMA synchronous=OFF"));
        c.transaction([&] {
            DbSchema::onCreate(c, 964);
            // Per book: 12 roots with 3 children each, 10 tags.
            for (int book = 1; book <= 3; ++book) {
                for (int r = 0; r < 12; ++r) {
                    // Ids follow from book and position: book 2, r 5 gives root 2050 with children
                    // 2051 to 2053. The bills below compute their category the same way, so both
                    // formulas must change together.
                    const qint64 root = book * 1000 + r * 10;
                    c.execute(QStringLiteral(
                                  "INSERT INTO category (id, name, type, bookid, parentid, level, userid) "
                                  "VALUES (?, ?, ?, ?, -1, 1, 'u1')"),
                        { root, QStringLiteral("分类%1").arg(r), r % 4 == 0 ? 1 : 0, book });
                    for (int s = 1; s <= 3; ++s)
                        c.execute(
                            QStringLiteral("INSERT INTO category (id, name, type, bookid, parentid, level, "
                                           "userid) VALUES (?, ?, 0, ?, ?, 2, 'u1')"),
                            { root + s, QStringLiteral("子类%1-%2").arg(r).arg(s), book, root });
                }
                for (int t = 0; t < 10; ++t)
                    c.execute(QStringLiteral(
                                  "INSERT INTO bill_tags8 (id, name, userid, bookid) VALUES (?, ?, 'u1', ?)"),
                        { QStringLiteral("tg%1_%2").arg(book).arg(t), QStringLiteral("标签%1").arg(t),
                            book });
            }
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "INSERT INTO user_bill (id, userid, type, remark, money, status, cateid, time, createtime, "
                "updatetime, "
                "assetid, fromid, targetid, extra, packid, bookid, images, platform, bookname) VALUES "
                "(?, 'u1', ?, ?, ?, 1, ?, ?, ?, ?, ?, -1, -1, ?, -1, ?, NULL, 0, ?)"));
            // The bills go in in id order, as the app writes them; each id is
            // made as the app makes one (the millisecond then six random
            // digits) at the bill's own time, as a bill entered when it is
            // spent gets: a book's period is a run of neighbouring rows, not
            // rows spread over the whole table.
            struct Row {
                qint64 id;
                std::vector<QVariant> values;
            };
            std::vector<Row> rows;
            rows.reserve(size_t(count));
            // The fixed seed makes the bills repeatable; adding, removing or reordering a draw
            // changes all that follow it.
            QRandomGenerator rng(20240601);
            const qint64 start = fixtureMonthStart(2015, 1), end = fixtureMonthStart(2025, 1);
            for (int i = 0; i < count; ++i) {
                const int book = 1 + int(rng.bounded(3));
                const qint64 time = start + qint64(rng.bounded(double(end - start)));
                const int type = rng.bounded(10) == 0 ? 1 : 0;
                // The last draw picks the root itself (0) or one of its three children (1 to 3).
                const qint64 cate = book * 1000 + int(rng.bounded(12)) * 10 + int(rng.bounded(4));
                QString extra;
                if (rng.bounded(3) == 0)
                    extra = QStringLiteral("{\"tags\":[\"tg%1_%2\"]}").arg(book).arg(rng.bounded(10));
                Row row;
                // Values are pushed in the order of the statement's placeholders after the id; the
                // two must be kept in step.
                row.values.push_back(type);
                // Drawn even when a varied remark replaces it, so the generator stays at the same
                // point for both kinds.
                QString remark = QString::fromUtf8(kRemarks[rng.bounded(16)]);
                // Apart from the generator, so both kinds of file hold the same bills otherwise.
                if (varied) {
                    // The rare texts are tested first, as their bills can also be one in eight:
                    // bill 5035 fits both i % 2503 == 29 and i % 8 == 3 and gets the subscription.
                    if (i % 3001 == 17)
                        remark = QStringLiteral("生日蛋糕");
                    else if (i % 2503 == 29)
                        remark = QStringLiteral("Netflix subscription");
                    else if (i % 8 == 3)
                        remark = QStringLiteral("网购订单%1").arg((qint64(i) * 7919) % 40000);
                }
                row.values.push_back(remark);
                // From 0.50 to 500.49 in steps of a cent.
                row.values.push_back(double(rng.bounded(50000)) / 100.0 + 0.5);
                row.values.push_back(cate);
                row.values.push_back(time);
                row.values.push_back(time);
                row.values.push_back(time);
                row.values.push_back(qint64(1 + rng.bounded(5)));
                row.values.push_back(extra.isEmpty() ? QVariant() : QVariant(extra));
                row.values.push_back(book);
                row.values.push_back(QStringLiteral("账本%1").arg(book));
                // Unique for any count below 10^8, whatever the times.
                row.id = (time * 1000 + i % 1000) * 1000000 + 100000 + (i / 1000) % 100000;
                rows.push_back(std::move(row));
            }
            std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
            for (const Row &row : rows) {
                q.addBindValue(row.id);
                for (const QVariant &v : row.values)
                    q.addBindValue(v);
                exec(q);
            }
        });
        // Run after the rows are in, so the query planner's statistics describe the full tables.
        c.execute(QStringLiteral("ANALYZE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // QFile::rename does not overwrite, so this also throws when another run has put the file
    // there meanwhile.
    if (!QFile::rename(tmp, path))
        throw std::runtime_error("cannot keep fixture");
    return path;
}
