// A first pull of 100,000 bills from the stand-in server over loopback, page
// size 500, next to inserting the same rows with one bare prepared
// statement. The client's share of the pull is its wall time minus the time
// the stand-in spent answering, plus the database thread's work that ran
// while the stand-in was answering (a page is written while the next one is
// asked for, so that work hides inside the server's time); the ratio of that
// share to the bare insert is the figure to watch.
#include "bench_main.h"
#include "common/deploy/deploy_settings.h"
#include "common/deploy/security.h"
#include "core/database/database.h"
#include "core/database/db_schema.h"
#include "core/database/sql_connection.h"
#include "core/kv/kv.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/session/session_context.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "database/bill_dao.h"
#include "peer/api_peer.h"
#include "peer/stand_in_server.h"
#include "peer/sync_peer.h"
#include "support/test_signing.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

constexpr int kBills = 100000;
constexpr int kPageSize = 500;
const char *const kRemarks[] = { "午餐", "晚饭和同事", "打车回家", "超市买菜", "咖啡", "房租", "", "" };

std::vector<Json> serverBills(const QString &uid)
{
    std::vector<Json> out;
    out.reserve(kBills);
    for (int i = 0; i < kBills; ++i) {
        Bill b;
        b.id = 9000000000000000000LL + i;
        b.userid = uid;
        b.bookId = 1;
        b.type = i % 7 == 0 ? Bill::Income : Bill::Spend;
        b.money = double(i % 10000) / 100;
        b.status = Bill::StatusSynced;
        b.time = 1500000000 + qint64(i) * 3000;
        b.createtime = b.time;
        b.updatetime = b.time;
        b.remark = QString::fromUtf8(kRemarks[i % 8]);
        b.cateid = 1000 + i % 12;
        b.assetid = i % 3 == 0 ? 77 : -1;
        Json j = b.toJson();
        j["category"] = Json { { "id", 1000 + i % 12 }, { "name", "分类" }, { "type", 0 }, { "bookid", 1 },
            { "parentid", -1 }, { "level", 1 }, { "userid", toStd(uid) } };
        out.push_back(std::move(j));
    }
    return out;
}

// The stand-in with one signed-in user holding the bills, and the request
// layer pointed at it.
struct PullEnv {
    StandInServer server;
    std::unique_ptr<ApiPeer> peer;
    std::unique_ptr<SyncPeer> sync;
    QTemporaryDir dir;
    QString uid;
    std::optional<QString> token;
    std::vector<Json> bills;

    PullEnv()
    {
        installTestSigning();
        server.start();
        peer = std::make_unique<ApiPeer>(
            server, SigningConstants::fromDeploySettings(), QStringLiteral("com.bench"));
        sync = std::make_unique<SyncPeer>(server, *peer);
        sync->setPageSize(kPageSize);
        uid = peer->addUser(QStringLiteral("bench@example.com"), QStringLiteral("pw"));
        token = peer->issueToken(uid);
        bills = serverBills(uid);
        sync->seedBills(uid, bills);

        const ApiEnvironment env
            = peerOnlyEnvironment([this] { return server.baseUrl(); }, QStringLiteral("bench"),
                QStringLiteral("com.bench"), [](const QString &t) { qWarning().noquote() << "toast:" << t; });
        ApiEnvironment::install(env);
        ApiHttpClient::dropShared();
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        SessionContext::instance().setAccount(uid, token);
        // The pause between the pages of a first pull is the server's
        // protection, not client work.
        DataSyncPullImpl::setFirstPullPauseForTest(0, 0);
    }
};

PullEnv &env()
{
    static PullEnv e;
    return e;
}

using Spans = std::vector<std::pair<qint64, qint64>>;

// Sorted, with overlapping spans joined.
Spans merged(Spans spans)
{
    std::sort(spans.begin(), spans.end());
    Spans out;
    for (const auto &s : spans) {
        if (!out.empty() && s.first <= out.back().second)
            out.back().second = std::max(out.back().second, s.second);
        else
            out.push_back(s);
    }
    return out;
}

qint64 totalOf(const Spans &spans)
{
    qint64 n = 0;
    for (const auto &s : spans)
        n += s.second - s.first;
    return n;
}

// Time covered by both sets of spans.
qint64 overlapOf(const Spans &a, const Spans &b)
{
    const Spans x = merged(a), y = merged(b);
    qint64 n = 0;
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const qint64 from = std::max(x[i].first, y[j].first);
        const qint64 to = std::min(x[i].second, y[j].second);
        if (to > from)
            n += to - from;
        if (x[i].second < y[j].second)
            ++i;
        else
            ++j;
    }
    return n;
}

void BM_FirstPullClient(benchmark::State &state)
{
    PullEnv &e = env();
    double totalMs = 0;
    double serverMs = 0;
    double dbMs = 0;
    double overlapMs = 0;
    qsizetype dbJobs = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = e.dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".db");
        auto db = DBProvider::createForFile(file);
        DBProvider::Scope scope(*db);
        // Opened (schema and indexes made) before the clock runs, as the bare
        // side's file is.
        QCoro::waitFor(db->database());
        KV::removeUser(DataSyncPullImpl::kTimesKey);
        e.server.clearLog();
        const qint64 serverBefore = e.sync->pullNanoseconds();
        DataSyncPullImpl puller;
        auto dbSpans = std::make_shared<std::pair<std::mutex, Spans>>();
        db->setJobTimer([dbSpans](qint64 start, qint64 end) {
            std::lock_guard lock(dbSpans->first);
            dbSpans->second.emplace_back(start, end);
        });
        const size_t serverSpansBefore = e.sync->pullSpans().size();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        const PullResult r = QCoro::waitFor(puller.start());
        totalMs += double(timer.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        db->setJobTimer(nullptr);
        QCoro::waitFor(DBProvider::db().run<void>([](SqlConnection &) {}));
        serverMs += double(e.sync->pullNanoseconds() - serverBefore) / 1e6;
        {
            const Spans all = e.sync->pullSpans();
            const Spans server(all.begin() + qsizetype(serverSpansBefore), all.end());
            std::lock_guard lock(dbSpans->first);
            dbMs += double(totalOf(merged(dbSpans->second))) / 1e6;
            dbJobs = qsizetype(dbSpans->second.size());
            overlapMs += double(overlapOf(dbSpans->second, server)) / 1e6;
        }
        pages += int(e.server.requestsTo("/syncv2/pull").size());
        const int rows = QCoro::waitFor(DBProvider::db().run<int>([](SqlConnection &c) {
            return int(
                c.rawQuery(QStringLiteral("SELECT count(*) AS n FROM user_bill")).front()["n"].get<qint64>());
        }));
        state.counters["db_jobs"] = double(dbJobs);
        if (r.failed || rows != kBills)
            state.SkipWithError("the pull did not bring every bill");
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["pages"] = pages / n;
    state.counters["total_ms"] = totalMs / n;
    state.counters["server_ms"] = serverMs / n;
    state.counters["db_ms"] = dbMs / n;
    state.counters["db_in_server_ms"] = overlapMs / n;
    state.counters["client_ms"] = (totalMs - serverMs + overlapMs) / n;
    state.counters["client_ms_per_page"] = (totalMs - serverMs + overlapMs) / pages;
}

// The same rows, written the fastest plain way: into a fresh file with the
// app's schema and connection settings, one transaction per page of 500, 100
// rows to one prepared statement (one row to a statement pays the partial
// indexes' IN lists per row; BM_BareInsertRowByRow shows by how much).
void bareInsert(benchmark::State &state, int rowsPerStatement)
{
    PullEnv &e = env();
    std::vector<QVariantList> rows;
    QStringList columns;
    for (const Json &j : e.bills) {
        std::optional<Bill> b = Bill::fromJson(j);
        const Json row = b->toDbJson();
        if (columns.isEmpty())
            for (auto it = row.begin(); it != row.end(); ++it)
                columns << fromStd(it.key());
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it)
            values << SqlConnection::toSqlValue(it.value());
        rows.push_back(std::move(values));
    }
    if (kPageSize % rowsPerStatement != 0)
        state.SkipWithError("a page is not a whole number of statements");
    const QString oneRow
        = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(',') + QLatin1Char(')');
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO user_bill (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") VALUES ") + QStringList(rowsPerStatement, oneRow).join(',');
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(e.dir.filePath(name + ".db"));
            db.open();
            SqlConnection c(db);
            DbSchema::configureConnection(c);
            c.transaction([&] {
                DbSchema::onCreate(c, DBProvider::kVersion);
                DbSchema::ensureIndexes(c);
            });
            state.ResumeTiming();
            QElapsedTimer timer;
            timer.start();
            QSqlQuery q(db);
            q.prepare(sql);
            for (size_t start = 0; start < rows.size(); start += kPageSize) {
                db.transaction();
                const size_t end = std::min(rows.size(), start + kPageSize);
                for (size_t first = start; first < end; first += size_t(rowsPerStatement)) {
                    int k = 0;
                    for (size_t i = first; i < first + size_t(rowsPerStatement); ++i)
                        for (const QVariant &v : rows[i])
                            q.bindValue(k++, v);
                    q.exec();
                }
                db.commit();
            }
            totalMs += double(timer.nsecsElapsed()) / 1e6;
            state.PauseTiming();
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        state.ResumeTiming();
    }
    state.counters["total_ms"] = totalMs / double(state.iterations());
}

void BM_BareInsert(benchmark::State &state)
{
    bareInsert(state, 100);
}

void BM_BareInsertRowByRow(benchmark::State &state)
{
    bareInsert(state, 1);
}

} // namespace

BENCHMARK(BM_FirstPullClient)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareInsertRowByRow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    runBenchmarks(argc, argv);
    // The settings file lives in the scratch folder that goes with the stand-in.
    KV::flush();
    return 0;
}
