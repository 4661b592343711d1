// The bill table's queries on generated databases of 100,000 and 1,000,000
// bills, each next to the bare SQLite statement that returns the same rows.
// The DAO side runs the exact body an operation runs on the database thread.
#include "bill_fixture.h"

#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "database/bill_dao.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Fixture {
    QSqlDatabase db;
    std::unique_ptr<SqlConnection> conn;
};

Fixture &fixture(int count)
{
    static std::map<int, Fixture> open;
    auto it = open.find(count);
    if (it != open.end())
        return it->second;
    const QString path = ensureBillFixture(QStringLiteral(DOVANE_BENCH_DATA_DIR), count);
    Fixture f;
    f.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_%1").arg(count));
    f.db.setDatabaseName(path);
    f.db.open();
    f.conn = std::make_unique<SqlConnection>(f.db);
    // The app's connection settings, with full syncs for durable writes.
    DbSchema::configureConnection(*f.conn);
    f.conn->execute(QStringLiteral("PRAGMA synchronous=FULL"));
    DbSchema::ensureIndexes(*f.conn);
    return open.emplace(count, std::move(f)).first->second;
}

const QString kPeriodWhere = QStringLiteral("bookid=? AND time>=? AND time<=? AND status!=?");

// Reads every column of every row, as little work as a caller can do.
int bareRows(QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &a : args)
        q.addBindValue(a);
    q.exec();
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++n;
    }
    return n;
}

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
    int n = 0;
    for (auto _ : state) {
        // The body of listByTime for one book.
        n = int(BillDao::_assemble(*f.conn, BillDao::selectBills(*f.conn, kPeriodWhere, args, order), true).size());
    }
    state.counters["bills"] = n;
}

void BM_PeriodBare(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QVariantList args = periodArgs(int(state.range(1)));
    const QString sql = QStringLiteral("SELECT * FROM user_bill WHERE ") + kPeriodWhere
        + QStringLiteral(" ORDER BY time DESC, packid DESC, id DESC");
    int n = 0;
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
        ? QStringLiteral("SELECT * FROM user_bill WHERE bookid=? AND status!=? AND (money=? OR instr(remark, ?)>0) "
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

void BM_PullPageDao(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    std::vector<Bill> page = pulledPage(9000000000000000000LL);
    for (auto _ : state) {
        // The body of saveAll: category clearing, row forms, one transaction.
        std::vector<Json> rows;
        for (Bill &b : page) {
            b.clearCategoryIfNotNeeded();
            rows.push_back(b.toDbJson());
        }
        f.conn->transaction([&] {
            for (const Json &row : rows)
                f.conn->insert(QStringLiteral("user_bill"), row, true);
        });
    }
}

void BM_PullPageBare(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const std::vector<Bill> page = pulledPage(9000000000000000000LL);
    for (auto _ : state) {
        f.db.transaction();
        QSqlQuery q(f.db);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, type, remark, money, status, cateid, "
                                 "time, bookid, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const Bill &b : page) {
            q.addBindValue(b.id);
            q.addBindValue(b.userid);
            q.addBindValue(b.type);
            q.addBindValue(*b.remark);
            q.addBindValue(b.money);
            q.addBindValue(b.status);
            q.addBindValue(*b.cateid);
            q.addBindValue(b.time);
            q.addBindValue(b.bookId);
            q.addBindValue(QStringLiteral("{\"tags\":[\"tg1_1\"]}"));
            q.exec();
        }
        f.db.commit();
    }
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
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, money, status, time, updatetime) "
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
BENCHMARK(BM_PullPageDao)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_PullPageBare)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_SaveOneDao)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });
BENCHMARK(BM_SaveOneBare)->Apply([](benchmark::internal::Benchmark *b) { sizes(b, { 0 }); });

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DVMoneyFormatter::initFromNative();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
