// dovane-server under synchronisation load, in this process on loopback.
//
// 1. 100 clients, each a user of its own on a keep-alive connection, push a
//    page of 50 bills (40 new, 10 edited) and pull what changed, over and
//    over for 30 s (DOVANE_BENCH_SECONDS or --seconds N for a quick run):
//    p50 and p99 of each operation and the errors. Once with a round per
//    client every 2 s (DOVANE_BENCH_PERIOD_MS), 2,500 bills a second, far
//    more than households write, and once with the rounds back to back,
//    where the latency only says how many requests the server answers per
//    second.
// 2. A first pull of 100,000 bills through the operation (every page, with
//    its checks and transaction, without HTTP), and over loopback HTTP,
//    next to one bare SELECT of the same rows on the same database.
// 3. The process's resident memory idle and its peak under the load of 1
//    (the clients' threads live in this process too, so it is an upper
//    bound of the server's).
// 4. Sign-ins: 8 clients push back to back, first alone, then while 32
//    others sign in through "account/login" with their passwords over and
//    over; push and sign-in p50/p99 and the peak resident memory.
//
// SQLite always; PostgreSQL as well when DOVANE_TEST_PG ("host:port:user")
// names a cluster (./dev bench starts one in a temporary folder).
#include "app/server.h"
#include "common/deploy/security.h"
#include "common/json/json.h"
#include "common/time/clock.h"
#include "kill/own_server.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"
#include "util/secrets.h"
#include "util/server_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 100;
constexpr int kPushPage = 50;
constexpr int kEditsPerPush = 10;
constexpr int kFirstPullBills = 100000;
const QString kPackage = QStringLiteral("com.bench.server");

SigningConstants signing()
{
    SigningConstants k;
    k.timeAddend = 12345678;
    k.requestIdSuffix = QStringLiteral("abcdefghijklmnopqrst");
    k.tokenDigits = QStringLiteral("7654321");
    k.innerSuffix = QStringLiteral("zyxwvutsrqponm");
    return k;
}

struct PgAddress {
    QString host;
    int port = 5432;
    QString user;
};

std::optional<PgAddress> pgAddress()
{
    const QStringList f = qEnvironmentVariable("DOVANE_TEST_PG").split(QLatin1Char(':'));
    if (f.size() < 3 || f[0].isEmpty())
        return std::nullopt;
    return PgAddress { f[0], f[1].toInt(), f[2] };
}

bool pgAdmin(const PgAddress &a, const QString &statement)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        db.setHostName(a.host);
        db.setPort(a.port);
        db.setUserName(a.user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open())
            ok = QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    return ok;
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A signed client of one user on one keep-alive connection, as the app is.
class Client {
public:
    Client(quint16 port, QString token)
        : _http("127.0.0.1", port)
        , _token(std::move(token))
    {
        _http.set_keep_alive(true);
        _http.set_tcp_nodelay(true);
        _http.set_read_timeout(60, 0);
    }
    // The envelope, or a discarded value when nothing usable came back.
    Json post(const QString &path, const QList<QPair<QString, QString>> &fields)
    {
        const QString module = path.section(QLatin1Char('/'), 0, 0);
        const QString action = path.section(QLatin1Char('/'), 1, 1);
        const SigningConstants k = signing();
        const QString reqId
            = Security::buildRequestId(k, kPackage, nowMs(), QStringLiteral("100"), module, action);
        httplib::Headers h { { "os", "7" }, { "Pkg", kPackage.toStdString() }, { "Mk", "vudido" },
            { "Ctrl", module.toStdString() }, { "Act", action.toStdString() },
            { "Reqidv2", reqId.toStdString() },
            { "Tok", Security::buildRequestToken(k, reqId, module, action).toStdString() },
            { "utoken", _token.toStdString() }, { "devid", "bench" } };
        QByteArray body;
        for (const auto &f : fields) {
            if (!body.isEmpty())
                body += '&';
            body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
        }
        const auto res = _http.Post(
            ("/" + path).toStdString(), h, body.toStdString(), "application/x-www-form-urlencoded");
        if (!res) {
            _failure = "no answer: " + httplib::to_string(res.error());
            return Json(Json::value_t::discarded);
        }
        if (res->status != 200) {
            _failure = "HTTP " + std::to_string(res->status);
            return Json(Json::value_t::discarded);
        }
        Json answer = parseJsonOrDiscarded(QByteArray::fromStdString(res->body));
        _failure = !answer.is_object() ? "not JSON"
            : answer.value("ec", 0) != 200
            ? "ec " + std::to_string(answer.value("ec", 0)) + " " + answer.value("em", std::string())
            : std::string();
        return answer;
    }
    // Why the last post failed, empty when it did not.
    const std::string &failure() const { return _failure; }

private:
    std::string _failure;
    httplib::Client _http;
    QString _token;
};

Json bill(qint64 id, qint64 updatetime, int n)
{
    return Json { { "id", id }, { "bookid", -1 }, { "userid", "" }, { "type", n % 7 == 0 ? 1 : 0 },
        { "money", double(n % 10000) / 100 }, { "time", 1700000000 + n * 60 }, { "cateid", 1000 + n % 12 },
        { "remark", "午餐和同事" }, { "createtime", updatetime }, { "updatetime", updatetime },
        { "status", 2 }, { "assetid", -1 } };
}

QString pushText(const std::vector<Json> &bills)
{
    Json list = Json::array();
    for (const Json &b : bills)
        list.push_back(b);
    return dumpJsonText(Json { { "bills", Json { { "changelist", dumpJson(list).toStdString() } } } });
}

// Latencies in microseconds.
struct Samples {
    std::vector<qint64> push, pull;
    qint64 errors = 0;
    std::map<std::string, qint64> why; // errors by cause
    void fail(const std::string &cause)
    {
        ++errors;
        ++why[cause];
    }
    void add(const Samples &o)
    {
        push.insert(push.end(), o.push.begin(), o.push.end());
        pull.insert(pull.end(), o.pull.begin(), o.pull.end());
        errors += o.errors;
        for (const auto &[cause, n] : o.why)
            why[cause] += n;
    }
};

double percentileMs(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return double(v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size())))]) / 1000.0;
}

struct User {
    QString id;
    QString token;
};

User makeUser(DovaneServer &server, const QString &id)
{
    return User { id, addSignedInUser(server, id, QStringLiteral("bench.example")) };
}

// One client's loop: push a page, pull the run it made, until the deadline;
// a round starts every `periodMs` (0: at once after the last), the clients'
// rounds spread over the period.
Samples clientLoop(quint16 port, const User &user, int index, std::chrono::steady_clock::time_point until,
    int periodMs, int round)
{
    Samples s;
    auto nextRound
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs * index / kClients);
    Client c(port, user.token);
    Json lastTimes = Json::object();
    qint64 nextId = 1000000000000LL * (index + 1) + 100000000000LL * round;
    std::vector<qint64> mine;
    qint64 stamp = 1700000000;
    int n = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_until(nextRound);
        // A late round does not make the next one come sooner.
        nextRound
            = std::max(nextRound, std::chrono::steady_clock::now()) + std::chrono::milliseconds(periodMs);
        std::vector<Json> page;
        ++stamp;
        for (int i = 0; i < kEditsPerPush && size_t(i) < mine.size(); ++i)
            page.push_back(bill(mine[(size_t(n) * 7 + size_t(i) * 13) % mine.size()], stamp, n + i));
        while (page.size() < size_t(kPushPage)) {
            mine.push_back(nextId);
            page.push_back(bill(nextId++, stamp, ++n));
        }
        QElapsedTimer t;
        t.start();
        Json pushed = c.post(QStringLiteral("bill/syncall"), { { "v", pushText(page) } });
        s.push.push_back(t.nsecsElapsed() / 1000);
        if (!c.failure().empty())
            s.fail("push: " + c.failure());
        else {
            Json &set = pushed["data"]["sync_result"]["bill"];
            if (set["new_ids"].size() + set["update_ids"].size() != page.size())
                s.fail("push: bills not stored");
        }

        // A run of pages from the last times, as the app pulls.
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        Json newTimes = Json::object();
        for (int p = 0; p < 200; ++p) {
            QList<QPair<QString, QString>> f { { "bookid", QString::number(book) },
                { "lasttimes", dumpJsonText(lastTimes) }, { "pageoffset", QString::number(offset) } };
            if (sign)
                f.append({ "pagesign", fromStd(*sign) });
            t.restart();
            Json a = c.post(QStringLiteral("syncv2/pull"), f);
            s.pull.push_back(t.nsecsElapsed() / 1000);
            if (!c.failure().empty() || !a["data"].is_object()) {
                s.fail("pull: " + c.failure());
                break;
            }
            Json &d = a["data"];
            if (d.contains("lasttimes"))
                for (auto it = d["lasttimes"].begin(); it != d["lasttimes"].end(); ++it)
                    newTimes[it.key()] = it.value();
            if (d.value("hasmore", 0) != 1)
                break;
            book = d["bookid"].get<qint64>();
            offset = d["pageoffset"].get<qint64>();
            sign = d["pagesign"].get<std::string>();
        }
        for (auto it = newTimes.begin(); it != newTimes.end(); ++it)
            lastTimes[it.key()] = it.value();
    }
    return s;
}

void loadRun(DovaneServer &server, const char *backend, int seconds, int periodMs, int round)
{
    std::vector<User> users;
    for (int i = 0; i < kClients; ++i)
        users.push_back(makeUser(server, QStringLiteral("load%1_%2").arg(round).arg(i)));
    const qint64 idleKb = residentKb();

    std::atomic<qint64> peakKb { idleKb };
    std::atomic<bool> done { false };
    std::thread sampler([&] {
        while (!done) {
            peakKb = std::max(peakKb.load(), residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<Samples> each(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            each[size_t(i)] = clientLoop(server.port(), users[size_t(i)], i, until, periodMs, round);
        });
    for (std::thread &t : threads)
        t.join();
    done = true;
    sampler.join();
    Samples all;
    for (const Samples &s : each)
        all.add(s);

    if (periodMs > 0)
        std::printf("\n[%s] %d clients, one round (push + pull) each every %d ms, %d s, pages of %d bills\n",
            backend, kClients, periodMs, seconds, kPushPage);
    else
        std::printf("\n[%s] %d clients, rounds back to back (saturation), %d s, pages of %d bills\n", backend,
            kClients, seconds, kPushPage);
    std::printf("  throughput: %.0f requests/s\n", double(all.push.size() + all.pull.size()) / seconds);
    std::printf("  %-6s %9s %9s %9s %9s\n", "op", "count", "p50 ms", "p99 ms", "max ms");
    auto row = [](const char *name, const std::vector<qint64> &v) {
        std::printf("  %-6s %9zu %9.2f %9.2f %9.2f\n", name, v.size(), percentileMs(v, 0.50),
            percentileMs(v, 0.99), percentileMs(v, 1.0));
    };
    row("push", all.push);
    row("pull", all.pull);
    std::printf("  errors: %lld\n", static_cast<long long>(all.errors));
    for (const auto &[cause, n] : all.why)
        std::printf("    %lld x %s\n", static_cast<long long>(n), cause.c_str());
    std::printf("  RSS idle %.1f MB, peak under load %.1f MB (this process: server and clients)\n",
        double(idleKb) / 1024.0, double(peakKb.load()) / 1024.0);
}

void firstPullRun(DovaneServer &server, const char *backend)
{
    const User user = makeUser(server, QStringLiteral("bulk"));
    // The bills arrive as pushes would bring them, a thousand per transaction.
    for (int from = 0; from < kFirstPullBills; from += 1000) {
        Json changed = Json::array();
        for (int i = from; i < from + 1000; ++i)
            changed.push_back(bill(8000000000000000000LL + i, 1700000000 + i, i));
        server.context().store.transaction(
            Store::Kind::Write, [&](Sql &s) { SyncStore::pushBills(s, user.id, changed, {}, nowSeconds()); });
    }

    // Through the operation: the checks, the transaction, the answer built.
    const SigningConstants k = signing();
    auto headers = [&](const QString &module, const QString &action) {
        const QString reqId
            = Security::buildRequestId(k, kPackage, nowMs(), QStringLiteral("100"), module, action);
        return QList<QPair<QByteArray, QByteArray>> { { "Content-Type", "application/x-www-form-urlencoded" },
            { "os", "7" }, { "Pkg", kPackage.toUtf8() }, { "Mk", "vudido" }, { "Ctrl", module.toUtf8() },
            { "Act", action.toUtf8() }, { "Reqidv2", reqId.toLatin1() },
            { "Tok", Security::buildRequestToken(k, reqId, module, action).toLatin1() },
            { "utoken", user.token.toUtf8() } };
    };
    int pages = 0;
    qint64 rows = 0;
    qint64 serverNs = 0;
    {
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        for (; pages < 1000;) {
            QByteArray body = "bookid=" + QByteArray::number(book)
                + "&lasttimes=%7B%7D&pageoffset=" + QByteArray::number(offset);
            if (sign)
                body += "&pagesign=" + QByteArray::fromStdString(*sign);
            const auto h = headers(QStringLiteral("syncv2"), QStringLiteral("pull"));
            QElapsedTimer t;
            t.start();
            Reply r = server.dispatch(
                QStringLiteral("syncv2"), QStringLiteral("pull"), body, h, QStringLiteral("127.0.0.1"));
            const QByteArray text = r.text(); // what goes on the wire
            serverNs += t.nsecsElapsed();
            ++pages;
            if (r.envelope.value("ec", 0) != 200 || !r.envelope["data"].is_object()) {
                std::fprintf(stderr, "pull refused: %s\n", text.constData());
                break;
            }
            Json &d = r.envelope["data"];
            rows += d.value("count", qint64(0)); // the changes themselves went out as text
            if (d.value("hasmore", 0) != 1)
                break;
            book = d["bookid"].get<qint64>();
            offset = d["pageoffset"].get<qint64>();
            sign = d["pagesign"].get<std::string>();
        }
    }

    // The same over loopback HTTP.
    qint64 httpNs = 0;
    qint64 httpRows = 0;
    {
        Client c(server.port(), user.token);
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        QElapsedTimer t;
        t.start();
        for (int p = 0; p < 1000; ++p) {
            QList<QPair<QString, QString>> f { { "bookid", QString::number(book) }, { "lasttimes", "{}" },
                { "pageoffset", QString::number(offset) } };
            if (sign)
                f.append({ "pagesign", fromStd(*sign) });
            Json a = c.post(QStringLiteral("syncv2/pull"), f);
            if (!a.is_object() || a.value("ec", 0) != 200 || !a["data"].is_object())
                break;
            Json &d = a["data"];
            httpRows += qint64(d["changes"].size());
            if (d.value("hasmore", 0) != 1)
                break;
            book = d["bookid"].get<qint64>();
            offset = d["pageoffset"].get<qint64>();
            sign = d["pagesign"].get<std::string>();
        }
        httpNs = t.nsecsElapsed();
    }

    // One bare SELECT of the same rows on a connection of its own, every
    // value read out.
    qint64 bareNs = 0;
    qint64 bareRows = 0;
    {
        const StoreOptions &o = server.context().config.database;
        const QString name = QStringLiteral("bench-bare");
        {
            QSqlDatabase db;
            if (o.driver == QLatin1String("postgres")) {
                db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db.setHostName(o.pgHost);
                db.setPort(o.pgPort);
                db.setUserName(o.pgUser);
                db.setDatabaseName(o.pgDatabase);
            } else {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(o.sqlitePath);
            }
            if (db.open()) {
                QElapsedTimer t;
                t.start();
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.prepare(QStringLiteral(
                    "SELECT id, seq, deleted, body FROM sync_bill WHERE shelf = ? ORDER BY seq"));
                q.addBindValue(shelfOf(-1, user.id));
                q.exec();
                qint64 sum = 0;
                while (q.next()) {
                    sum += q.value(0).toLongLong() + q.value(1).toLongLong() + q.value(2).toInt()
                        + q.value(3).toString().size();
                    ++bareRows;
                }
                bareNs = t.nsecsElapsed();
                Q_UNUSED(sum);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::printf("\n[%s] first pull of %lld bills\n", backend, static_cast<long long>(rows));
    std::printf("  operation (no HTTP): %d pages, %.1f ms\n", pages, double(serverNs) / 1e6);
    std::printf("  over loopback HTTP:  %lld rows, %.1f ms\n", static_cast<long long>(httpRows),
        double(httpNs) / 1e6);
    std::printf("  bare SELECT:         %lld rows, %.1f ms\n", static_cast<long long>(bareRows),
        double(bareNs) / 1e6);
    std::printf("  operation / bare SELECT = %.2fx, HTTP / bare SELECT = %.2fx\n",
        double(serverNs) / double(bareNs), double(httpNs) / double(bareNs));
}

// Pushes back to back from `pushers` while `signers` sign in; `signers`
// empty: the pushes alone.
void signInRun(DovaneServer &server, const char *backend, int seconds)
{
    constexpr int kPushers = 8;
    constexpr int kSigners = 32;
    const QString password = Security::md5Hex(QStringLiteral("bench password"));
    const QString hash = Secrets::hashPassword(password);
    std::vector<User> pushers, signers;
    for (int i = 0; i < kPushers; ++i)
        pushers.push_back(makeUser(server, QStringLiteral("pusher%1").arg(i)));
    for (int i = 0; i < kSigners; ++i) {
        signers.push_back(makeUser(server, QStringLiteral("signer%1").arg(i)));
        server.context().store.transaction(Store::Kind::Write, [&](Sql &sql) {
            sql.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                { hash, signers.back().id });
        });
    }
    for (const bool signing : { false, true }) {
        const qint64 idleKb = residentKb();
        std::atomic<qint64> peakKb { idleKb };
        std::atomic<bool> done { false };
        std::thread sampler([&] {
            while (!done) {
                peakKb = std::max(peakKb.load(), residentKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<Samples> pushed(kPushers);
        std::vector<std::vector<qint64>> signIns(kSigners);
        std::atomic<qint64> signInErrors { 0 };
        std::vector<std::thread> threads;
        for (int i = 0; i < kPushers; ++i)
            threads.emplace_back([&, i] {
                Client c(server.port(), pushers[size_t(i)].token);
                qint64 id = 5000000000000LL * (i + 1) + (signing ? 100000000000LL : 0);
                while (std::chrono::steady_clock::now() < until) {
                    std::vector<Json> page;
                    for (int b = 0; b < kPushPage; ++b)
                        page.push_back(bill(id++, 1700000000, b));
                    QElapsedTimer t;
                    t.start();
                    c.post(QStringLiteral("bill/syncall"), { { "v", pushText(page) } });
                    pushed[size_t(i)].push.push_back(t.nsecsElapsed() / 1000);
                    if (!c.failure().empty())
                        pushed[size_t(i)].fail(c.failure());
                }
            });
        if (signing)
            for (int i = 0; i < kSigners; ++i)
                threads.emplace_back([&, i] {
                    while (std::chrono::steady_clock::now() < until) {
                        Client c(server.port(), QString());
                        QElapsedTimer t;
                        t.start();
                        c.post(QStringLiteral("account/login"),
                            { { "v", signers[size_t(i)].id + QStringLiteral("@bench.example") },
                                { "pwd", password } });
                        signIns[size_t(i)].push_back(t.nsecsElapsed() / 1000);
                        if (!c.failure().empty())
                            ++signInErrors;
                    }
                });
        for (std::thread &t : threads)
            t.join();
        done = true;
        sampler.join();
        Samples all;
        for (const Samples &p : pushed)
            all.add(p);
        std::vector<qint64> logins;
        for (const auto &v : signIns)
            logins.insert(logins.end(), v.begin(), v.end());
        std::printf("\n[%s] %d clients pushing %d bills back to back, %s, %d s\n", backend, kPushers,
            kPushPage, signing ? "32 clients signing in meanwhile" : "nobody signing in", seconds);
        std::printf("  push   %6zu  p50 %8.2f ms  p99 %8.2f ms  errors %lld\n", all.push.size(),
            percentileMs(all.push, 0.5), percentileMs(all.push, 0.99), static_cast<long long>(all.errors));
        if (signing)
            std::printf("  login  %6zu  p50 %8.2f ms  p99 %8.2f ms  errors %lld\n", logins.size(),
                percentileMs(logins, 0.5), percentileMs(logins, 0.99),
                static_cast<long long>(signInErrors.load()));
        std::printf("  RSS before %.1f MB, peak %.1f MB (this process: server and clients)\n",
            double(idleKb) / 1024.0, double(peakKb.load()) / 1024.0);
    }
}

bool runOn(const char *backend, std::optional<PgAddress> pg, int seconds, int periodMs)
{
    QTemporaryDir dir;
    ServerConfig config;
    config.dataDir = dir.path();
    config.signing = signing();
    config.packageNames = QStringList { kPackage };
    // Every client connects from this machine's one address.
    config.connectionsPerClient = 4 * kClients;
    QString pgName;
    if (pg) {
        pgName = QStringLiteral("dovane_bench_%1").arg(QCoreApplication::applicationPid());
        pgAdmin(*pg, QStringLiteral("DROP DATABASE IF EXISTS ") + pgName);
        if (!pgAdmin(*pg, QStringLiteral("CREATE DATABASE ") + pgName)) {
            std::fprintf(stderr, "cannot create the PostgreSQL database\n");
            return false;
        }
        config.database.driver = QStringLiteral("postgres");
        config.database.pgHost = pg->host;
        config.database.pgPort = pg->port;
        config.database.pgUser = pg->user;
        config.database.pgDatabase = pgName;
    }
    bool ok = config.finish().isEmpty();
    if (ok) {
        DovaneServer server(config);
        QString error;
        ok = server.start(&error);
        if (!ok)
            std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        if (ok && qEnvironmentVariableIsSet("DOVANE_BENCH_SIGN_IN_ONLY")) {
            signInRun(server, backend, seconds);
        } else if (ok) {
            signInRun(server, backend, seconds);
            loadRun(server, backend, seconds, periodMs, 0);
            loadRun(server, backend, seconds, 0, 1);
            firstPullRun(server, backend);
        }
    }
    if (pg)
        pgAdmin(*pg, QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // As the server program does: the resident size is measured here.
    DovaneServer::setUpProcess();
    QCoreApplication app(argc, argv);
    int seconds = qEnvironmentVariableIntValue("DOVANE_BENCH_SECONDS");
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size())
        seconds = args[at + 1].toInt();
    if (seconds <= 0)
        seconds = 30;
    // How often each client synchronises in the paced run.
    int periodMs = qEnvironmentVariableIntValue("DOVANE_BENCH_PERIOD_MS");
    if (periodMs <= 0)
        periodMs = 2000;
    bool ok = runOn("SQLite", std::nullopt, seconds, periodMs);
    if (const auto pg = pgAddress())
        ok = runOn("PostgreSQL", pg, seconds, periodMs) && ok;
    else
        std::printf("\n[PostgreSQL] skipped: DOVANE_TEST_PG names no cluster\n");
    return ok ? 0 : 1;
}
