// The bill table's queries on generated databases of 100,000 and 1,000,000
// bills, each next to the bare SQLite statement that returns the same rows.
// The DAO side runs the exact body an operation runs on the database thread.
#include "bench_main.h"
#include "bill_fixture.h"

#include "core/database/database.h"
#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "database/bill_dao.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using Fixture = OpenBillFixture;

Fixture &fixture(int count)
{
    return openBillFixture(count, QStringLiteral("bench_%1").arg(count), [](SqlConnection &c) {
        // Full syncs for durable writes, and the app's indexes.
        c.execute(QStringLiteral("PRAGMA synchronous=FULL"));
        DbSchema::ensureIndexes(c);
    });
}

const QString kPeriodWhere = QStringLiteral("bookid=? AND time>=? AND time<=? AND status!=?");

QVariantList periodArgs(int months)
{
    const qint64 start = fixtureMonthStart(2020, 6);
    const qint64 end = fixtureMonthStart(2020 + (5 + months) / 12, (5 + months) % 12 + 1) - 1;
    return { 1, start, end, 0 };
}

void BM_PeriodDao(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QVariantList args = periodArgs(int(state.range(1)));
    const QString order = BillDao::buildOrderCols();
    // The body of listByTime for one book.
    auto run = [&] {
        return int(BillDao::_assemble(*f.conn, BillDao::selectBills(*f.conn, kPeriodWhere, args, order), true)
                       .size());
    };
    // Once untimed, as the bare side: whichever ran first would otherwise
    // pay for warming the page cache.
    int n = run();
    for (auto _ : state)
        n = run();
    state.counters["bills"] = n;
}

void BM_PeriodBare(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QVariantList args = periodArgs(int(state.range(1)));
    const QString sql = QStringLiteral("SELECT * FROM user_bill WHERE ") + kPeriodWhere
        + QStringLiteral(" ORDER BY time DESC, packid DESC, id DESC");
    int n = bareRows(f.db, sql, args); // warm, as the DAO side
    for (auto _ : state)
        n = bareRows(f.db, sql, args);
    state.counters["bills"] = n;
}

BillSearchQuery searchOf(const char *keyword)
{
    BillSearchQuery q;
    q.userId = QStringLiteral("u1");
    q.keyword = QString::fromUtf8(keyword);
    q.bookIds = { 1 };
    return q;
}

void BM_SearchDao(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const BillSearchQuery q = searchOf(state.range(1) ? "123.5" : "咖啡");
    SearchContext context { QStringLiteral("u1"), true };
    int n = 0;
    for (auto _ : state)
        n = int(BillDao::_searchInner(*f.conn, q, 1, context).size());
    state.counters["bills"] = n;
}

void BM_SearchBare(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    // No category or tag name of the fixture holds either keyword, and no
    // bill has another currency, so these are the rows the search finds.
    const QString sql = state.range(1)
        ? QStringLiteral(
            "SELECT * FROM user_bill WHERE bookid=? AND status!=? AND (money=? OR instr(remark, ?)>0) "
            "ORDER BY time DESC, packid DESC, id DESC")
        : QStringLiteral("SELECT * FROM user_bill WHERE bookid=? AND status!=? AND instr(remark, ?)>0 "
                         "ORDER BY time DESC, packid DESC, id DESC");
    const QVariantList args = state.range(1) ? QVariantList { 1, 0, 123.5, QStringLiteral("123.5") }
                                             : QVariantList { 1, 0, QStringLiteral("咖啡") };
    int n = 0;
    for (auto _ : state)
        n = bareRows(f.db, sql, args);
    state.counters["bills"] = n;
}

std::vector<Bill> pulledPage(qint64 firstId)
{
    std::vector<Bill> page;
    for (int i = 0; i < 500; ++i) {
        Bill b;
        b.id = firstId + i;
        b.userid = QStringLiteral("u1");
        b.bookId = 99; // outside the books the reads use
        b.status = 1;
        b.time = fixtureMonthStart(2024, 3) + i * 60;
        b.money = 12.5 + i;
        b.remark = QStringLiteral("同步的账单");
        b.cateid = 1001;
        BillExtra extra;
        extra.tagIDs = QStringList { QStringLiteral("tg1_1") };
        b.extra = extra;
        page.push_back(b);
    }
    return page;
}

// The app's database provider on the fixture file, so a write runs the way
// the pull runs it: through the database thread.
DBProvider &provider(int count)
{
    static std::map<int, std::unique_ptr<DBProvider>> open;
    return fixtureProvider(open, count);
}

QList<Bill> pulledList(qint64 firstId)
{
    QList<Bill> out;
    for (Bill &b : pulledPage(firstId))
        out.append(std::move(b));
    return out;
}

void BM_PullPageSave(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const QList<Bill> page = pulledList(9000000000000000000LL);
    BillDao dao;
    for (auto _ : state) {
        BillPullPage p;
        p.changes = page;
        QCoro::waitFor(dao.savePullResult(std::move(p)));
    }
    state.counters["bills"] = double(page.size());
}

// The same 22 columns of the same 500 bills bound straight from the fields
// in one transaction, on the same database thread and connection.
void BM_PullPageBare(benchmark::State &state)
{
    DBProvider &db = provider(int(state.range(0)));
    DBProvider::Scope scope(db);
    const QList<Bill> page = pulledList(9000000000000000000LL);
    const QString extra = QStringLiteral("{\"tagIDs\":[\"tg1_1\"]}");
    const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO user_bill (id, userid, bookid, type, remark, money, status, cateid, time, "
        "createtime, updatetime, assetid, fromid, targetid, extra, fromact, targetact, packid, platform, "
        "username, bookname, images) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)");
    auto text = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    for (auto _ : state) {
        QCoro::waitFor(DBProvider::db().run<void>([&](SqlConnection &c) {
            c.transaction([&] {
                QSqlQuery q(c.database());
                q.prepare(sql);
                for (const Bill &b : page) {
                    const QVariant values[]
                        = { b.id, b.userid, b.bookId, b.type, text(b.remark), b.money, b.status,
                              b.cateid ? QVariant(*b.cateid) : QVariant(), b.time, b.createtime, b.updatetime,
                              b.assetid, b.fromid, b.targetid, extra, text(b.fromact), text(b.targetact),
                              b.packId, b.platform, text(b.userName), text(b.bookName), QVariant() };
                    for (int i = 0; i < 22; ++i)
                        q.bindValue(i, values[i]);
                    q.exec();
                }
            });
        }));
    }
    state.counters["bills"] = double(page.size());
}

// Memory held by a year of one book read into a QList<Bill>: memory in use
// with the list alive less memory in use once it is gone. The read also grows
// the connection's page cache (up to its 32 MiB), which stays with the
// connection and is not the list's; that growth is shown on its own.
void BM_YearListMemory(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QVariantList args = periodArgs(12);
    const QString order = BillDao::buildOrderCols();
    double heldMb = 0;
    double perBill = 0;
    double cacheMb = 0;
    // Large blocks (the list's own array) are mapped apart from the heap.
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    for (auto _ : state) {
        const size_t before = inUse();
        size_t alive = 0;
        qsizetype count = 0;
        {
            QList<Bill> bills
                = BillDao::_assemble(*f.conn, BillDao::selectBills(*f.conn, kPeriodWhere, args, order), true);
            alive = inUse();
            count = bills.size();
        }
        const size_t gone = inUse();
        heldMb = double(alive - gone) / (1024.0 * 1024.0);
        perBill = double(alive - gone) / double(std::max<qsizetype>(1, count));
        cacheMb = (double(gone) - double(before)) / (1024.0 * 1024.0);
        state.counters["bills"] = double(count);
    }
    state.counters["held_MB"] = heldMb;
    state.counters["bytes_per_bill"] = perBill;
    state.counters["read_left_MB"] = cacheMb;
    state.counters["sizeof_Bill"] = double(sizeof(Bill));
}

void BM_SaveOneDao(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    Bill b = pulledPage(9100000000000000000LL).front();
    for (auto _ : state) {
        b.updatetime += 1;
        b.clearCategoryIfNotNeeded();
        benchmark::DoNotOptimize(f.conn->insert(QStringLiteral("user_bill"), b.toDbJson(), true));
    }
}

void BM_SaveOneBare(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    qint64 n = 0;
    for (auto _ : state) {
        QSqlQuery q(f.db);
        q.prepare(
            QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, money, status, time, updatetime) "
                           "VALUES (?, 'u1', 1.5, 2, 1700000000, ?)"));
        q.addBindValue(qint64(9100000000000000001LL));
        q.addBindValue(++n);
        q.exec();
    }
}

void sizes(benchmark::internal::Benchmark *b, std::initializer_list<int64_t> second)
{
    for (int64_t count : { 100000, 1000000 })
        for (int64_t s : second)
            b->Args({ count, s });
    b->Unit(benchmark::kMillisecond);
}

} // namespace

// Second argument: months of the period (1 or 12).
BENCHMARK(BM_PeriodDao)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 1, 12 }); });
BENCHMARK(BM_PeriodBare)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 1, 12 }); });
// Second argument: 0 a two-character Chinese word, 1 an amount.
BENCHMARK(BM_SearchDao)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0, 1 }); });
BENCHMARK(BM_SearchBare)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0, 1 }); });
// The single saves write through the bench's own connection before the
// pulled pages are written through the app's provider: that connection
// reads from a snapshot older than the provider's writes, which SQLite
// refuses to write from ("database is locked").
BENCHMARK(BM_SaveOneDao)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_SaveOneBare)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_PullPageSave)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_PullPageBare)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_YearListMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    runBenchmarks(argc, argv);
    return 0;
}
