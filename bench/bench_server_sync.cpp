// dovane-server under the load of devices: the server runs as a process of
// its own (this build's dovane-server on 127.0.0.1, a temporary data
// folder), driven from this process over loopback, so its figures are the
// server's alone.
//
// 1. Devices: 100 devices, each from a loopback address of its own as 100
//    machines would come, register through the real operations (the code
//    read from the server's outbox, "account/register"), then each round do
//    what a device does: sign in ("account/login"), pull, push 20 bills (15
//    new, 5 edited), pull. A device starts a round every 5 s
//    (DOVANE_BENCH_PERIOD_MS), the devices spread over the period, for 30 s
//    (DOVANE_BENCH_SECONDS or --seconds N). Sign-in, push and pull p50/p99,
//    errors, the pushed bills missing from the pull right after their push,
//    and the server's peak resident size (VmHWM of /proc/<pid>/status).
//    With DOVANE_BENCH_BURST_PUSHES set, 4 devices registered beforehand push
//    and pull, each time on a new connection, while the crowd registers and
//    then signs in all at once (more password checks than workers), and
//    those figures are shown.
// 2. A large store: 100 households push DOVANE_BENCH_STORE_BILLS bills
//    (100,000; set 1000000 for the 1M figure) in pushes of 200, then each
//    pulls all of its bills from the start; the server's resident size
//    after the pushes, after the pulls, idle, and its peak.
// 3. A first pull of 100,000 bills through the operation (every page, with
//    its checks and transaction, without HTTP; in this process), over
//    loopback HTTP, next to one bare SELECT of the same rows.
//
// SQLite always; PostgreSQL as well when DOVANE_TEST_PG ("host:port:user")
// names a cluster (./dev bench starts one in a temporary folder).
#include "app/server.h"
#include "common/deploy/deploy_settings.h"
#include "common/deploy/package.h"
#include "common/deploy/security.h"
#include "common/json/json.h"
#include "common/time/clock.h"
#include "kill/own_server.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"
#include "util/server_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Also the number of threads, since each device of the crowd runs on one of its own, and the
// divisor that spreads their first rounds over the period.
constexpr int kDevices = 100;
constexpr int kBillsPerRound = 20;
// Part of the 20, not on top of them: once a device has bills, a round pushes 5 edits and 15 new
// ones.
constexpr int kEditsPerRound = 5;
constexpr int kHouseholds = 100;
constexpr int kFillPush = 200; // the most a push carries
// Threads that share the households out while the store is filled. The households register and
// pull on 100 threads instead.
constexpr int kFillers = 8;
constexpr int kFirstPullBills = 100000;
constexpr int kSteadyDevices = 4; // pushing during the registrations, when asked

// The goals the figures are held to.
constexpr double kGoalSyncP99Ms = 50;
// Held against the sign-ins of the timed rounds only. The crowd's sign-ins at once are printed
// without a goal.
constexpr double kGoalSignInP99Ms = 1500;
constexpr double kGoalServerMb = 150;

// The signing and package the server program takes from the deployment
// settings, as the app does.
struct Wire {
    SigningConstants signing;
    QString package;
};

const Wire &wire()
{
    // Many threads call this at once. The initialisation of a function's static runs once, with
    // other callers waiting for it, so the settings are loaded a single time and before the
    // signing is read from them.
    static const Wire w = [] {
        DeploySettings::load();
        return Wire { SigningConstants::fromDeploySettings(), QString::fromLatin1(Package::kPackageName) };
    }();
    return w;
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

// Runs one statement while connected to the "postgres" database, because a database can be neither
// created nor dropped from a connection to itself. True means that the connection opened and the
// statement succeeded.
bool pgAdmin(const PgAddress &a, const QString &statement)
{
    bool ok = false;
    {
        // The handle lives in a block of its own: Qt wants every copy of a connection gone before
        // removeDatabase, or it warns that the connection is still in use. Removing it frees the
        // fixed name for the next call.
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

// A database of its own for one server, dropped afterwards.
class PgDatabase {
public:
    PgDatabase(std::optional<PgAddress> pg, const QString &suffix)
        : _pg(std::move(pg))
    {
        if (!_pg)
            return;
        // The process id keeps two benches on one cluster apart, and the suffix keeps the parts of
        // one bench apart: process 4242 makes dovane_bench_4242_devices, then
        // dovane_bench_4242_store. The drop before the create clears a database left under the
        // same name by an earlier process with that id.
        _name = QStringLiteral("dovane_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
        pgAdmin(*_pg, QStringLiteral("DROP DATABASE IF EXISTS ") + _name);
        _made = pgAdmin(*_pg, QStringLiteral("CREATE DATABASE ") + _name);
    }
    ~PgDatabase()
    {
        // Only a database made here is dropped. FORCE ends the sessions still connected to it,
        // which would otherwise make PostgreSQL refuse the drop.
        if (_made)
            pgAdmin(
                *_pg, QStringLiteral("DROP DATABASE IF EXISTS ") + _name + QStringLiteral(" WITH (FORCE)"));
    }
    bool usable() const { return !_pg || _made; }
    const std::optional<PgAddress> &address() const { return _pg; }
    const QString &name() const { return _name; }

private:
    std::optional<PgAddress> _pg;
    QString _name;
    bool _made = false;
};

// Reads one figure, in kB, from the kernel's text for the process. The line "VmRSS:    51200 kB"
// loses its key, is trimmed to "51200 kB" and gives 51200. The result is -1 when the process is
// gone or has no such line.
qint64 statusKb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // With the colon, a field matches by its whole name and not as the beginning of a longer one.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double mb(qint64 kb)
{
    return double(kb) / 1024.0;
}

// The server program on a data folder of its own, stopped with the object.
class ServerProcess {
public:
    ~ServerProcess() { stop(); }

    // Writes the configuration, starts the program and returns true once the port is known, so a
    // caller may use port() straight away.
    bool start(const PgDatabase &db, QString *error)
    {
        if (!_dir.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        // SQLite needs only the driver's name here; with a PostgreSQL address the whole object is
        // replaced by one that names the server and the database made for this run.
        Json database { { "driver", "sqlite" } };
        if (const auto &pg = db.address())
            database = Json { { "driver", "postgres" }, { "host", toStd(pg->host) }, { "port", pg->port },
                { "user", toStd(pg->user) }, { "name", toStd(db.name()) } };
        const Json config { { "listen", "127.0.0.1" }, { "data_dir", toStd(_dir.path()) },
            { "database", database }, { "log_file", toStd(path("server.log")) } };
        QFile f(path("config.json"));
        if (!f.open(QIODevice::WriteOnly) || f.write(dumpJson(config)) < 0) {
            *error = QStringLiteral("cannot write the configuration");
            return false;
        }
        // Closing flushes the text to disk before the program starts and reads it.
        f.close();
        // DOVANE_BENCH_SERVER: another build's program, for figures before and after a change.
        const QString program = qEnvironmentVariable("DOVANE_BENCH_SERVER");
        _process.setProgram(program.isEmpty() ? QStringLiteral(DOVANE_SERVER_PROGRAM) : program);
        // Port 0 lets the system pick a free port, so the bench cannot collide with another server
        // on the machine. The number picked comes back through the port file that is polled below.
        _process.setArguments({ QStringLiteral("--config"), path("config.json"), QStringLiteral("--port"),
            QStringLiteral("0"), QStringLiteral("--port-file"), path("port") });
        // With its output in files the server cannot block on a full pipe that nobody here reads,
        // and its error text is there to quote if it ends early.
        _process.setStandardOutputFile(path("stdout.txt"));
        _process.setStandardErrorFile(path("stderr.txt"));
        _process.start();
        if (!_process.waitForStarted(30000)) {
            *error = QStringLiteral("dovane-server did not start: ") + _process.errorString();
            return false;
        }
        // A new QElapsedTimer is not valid, so the first test starts it and lets the loop in;
        // later tests compare the time elapsed with the minute allowed.
        for (QElapsedTimer t; t.isValid() ? t.elapsed() < 60000 : (t.start(), true);) {
            QFile p(path("port"));
            if (p.open(QIODevice::ReadOnly)) {
                const QByteArray text = p.readAll();
                // The newline marks a number written to its end. Without this test a read in the
                // middle of the write could take "41" for 41873; an unfinished text is just read
                // again on the next turn.
                if (text.endsWith('\n')) {
                    _port = quint16(text.trimmed().toUInt());
                    return _port != 0;
                }
            }
            // Serves as the pause between two looks at the port file and also notices a server
            // that ends during it, so a bad start is reported at once and not after the full
            // minute.
            if (_process.waitForFinished(50)) {
                QFile e(path("stderr.txt"));
                *error = QStringLiteral("dovane-server ended: ")
                    + (e.open(QIODevice::ReadOnly) ? QString::fromUtf8(e.readAll()) : QString());
                return false;
            }
        }
        *error = QStringLiteral("dovane-server gave no port within a minute");
        return false;
    }

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        // Asks the server to end and gives it 30 s to do so in order; only after that is it
        // killed. Does nothing when the process is not running, so the destructor may call it in
        // any state.
        _process.terminate();
        if (!_process.waitForFinished(30000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    quint16 port() const { return _port; }
    // Works while the server runs. The reads of its size therefore come before the ServerProcess
    // goes out of scope.
    qint64 kb(const char *field) const { return statusKb(_process.processId(), field); }

    // The code the server wrote to its outbox for this address.
    QString code(const QString &address) const
    {
        const QByteArray to = " to=" + address.toUtf8() + " purpose=1 code=";
        // Held through the whole wait, so the registering threads read the file one after another
        // and not a hundred at a time. The 10 s start after the lock is taken, so queueing for it
        // does not use them up.
        std::lock_guard<std::mutex> lock(_outboxMutex);
        for (QElapsedTimer t; t.isValid() ? t.elapsed() < 10000 : (t.start(), true);
             std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            QFile f(path("outbox.txt"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QString found;
            for (const QByteArray &line : f.readAll().split('\n'))
                if (const qsizetype at = line.indexOf(to); at >= 0)
                    found = QString::fromUtf8(line.mid(at + to.size()).trimmed());
            if (!found.isEmpty())
                return found;
        }
        return QString();
    }

private:
    QString path(const char *name) const { return QDir(_dir.path()).filePath(QLatin1String(name)); }

    // The destructor stops the server in its body, before the members go, so the folder is removed
    // only after the process that writes into it has ended.
    QTemporaryDir _dir;
    QProcess _process;
    quint16 _port = 0;
    mutable std::mutex _outboxMutex;
};

// The server's resident size sampled while a phase runs.
class RssSampler {
public:
    // Takes a sample every 50 ms from construction on and keeps the largest. It holds a reference
    // to the server, so it must be declared after it and go first.
    explicit RssSampler(const ServerProcess &server)
        : _thread([this, &server] {
            while (!_done) {
                // Only this thread writes the peak, so loading and storing in two steps loses
                // nothing. A failed read gives -1, which cannot exceed the starting 0.
                _peak = std::max(_peak.load(), server.kb("VmRSS"));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    {
    }
    ~RssSampler() { stop(); }
    // May be called twice: devicesRun calls it for the result and the destructor calls it again,
    // when the thread is no longer joinable and just the flag is set.
    qint64 stop()
    {
        _done = true;
        if (_thread.joinable())
            _thread.join();
        return _peak;
    }

private:
    std::atomic<bool> _done { false };
    std::atomic<qint64> _peak { 0 };
    // Declared last because members are built in the order of declaration: the thread starts
    // reading the flag and the peak at once, so both must exist by then.
    std::thread _thread;
};

// A signed client on one keep-alive connection from the given loopback
// address, as the app is.
class Client {
public:
    // Meant for one thread at a time, as the token and the last failure are plain members that
    // each post reads or changes.
    Client(quint16 port, const QString &source)
        : _http("127.0.0.1", port)
    {
        _http.set_keep_alive(true);
        _http.set_tcp_nodelay(true);
        // Two minutes, so that a request waiting behind many others shows up as a long latency and
        // not as an error.
        _http.set_read_timeout(120, 0);
        _http.set_interface(source.toStdString());
    }
    void setToken(QString token) { _token = std::move(token); }
    const QString &token() const { return _token; }
    // The envelope, or a discarded value when nothing usable came back.
    Json post(const QString &path, const QList<QPair<QString, QString>> &fields)
    {
        // "account/login" gives the module "account" and the action "login". Both enter the
        // request id and the token as well as the headers, so all of them must come from the same
        // path.
        const QString module = path.section(QLatin1Char('/'), 0, 0);
        const QString action = path.section(QLatin1Char('/'), 1, 1);
        const SigningConstants &k = wire().signing;
        // Built anew for every post from the current time; the token below is computed from this
        // very id, so the two have to be sent together.
        const QString reqId
            = Security::buildRequestId(k, wire().package, nowMs(), QStringLiteral("100"), module, action);
        httplib::Headers h { { "os", "7" }, { "Pkg", wire().package.toStdString() }, { "Mk", "vudido" },
            { "Ctrl", module.toStdString() }, { "Act", action.toStdString() },
            { "Reqidv2", reqId.toStdString() },
            { "Tok", Security::buildRequestToken(k, reqId, module, action).toStdString() },
            { "devid", "bench" } };
        // Left out until setToken has been called, since registering and signing in are what bring
        // the token.
        if (!_token.isEmpty())
            h.emplace("utoken", _token.toStdString());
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
        // An envelope whose "ec" is not 200 still comes back to the caller, but sets the failure,
        // so callers must look at failure() before they trust the answer. The test for an object
        // comes first because value() throws on anything else.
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

// The content follows from n alone, so runs push the same data. For n = 14 the type is 1 (14 is
// divisible by 7), money 0.14, time 1700000840 and cateid 1002. The two times of change both take
// the updatetime passed in.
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
    // The list is turned into text first and then put as a string into the outer object, so the
    // server gets JSON within JSON; a nested array would be a different request.
    return dumpJsonText(Json { { "bills", Json { { "changelist", dumpJson(list).toStdString() } } } });
}

double percentileMs(std::vector<qint64> v, double p)
{
    // An empty list has no last index to cap at: size() - 1 would wrap round to a huge number.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return double(v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size())))]) / 1000.0;
}

// Latencies in microseconds, and what went wrong.
struct Figures {
    std::vector<qint64> registered, signIn, push, pull;
    qint64 errors = 0;
    std::map<std::string, qint64> why; // errors by cause
    qint64 pushedBills = 0;
    qint64 missedBills = 0; // pushed, stored, and not in the pull right after
    qint64 pushesWithMisses = 0;
    qint64 pulledRows = 0;
    // The cause is the key under which equal failures are counted, so it should hold no ids or
    // times, or each failure would get a line of its own.
    void fail(const std::string &cause)
    {
        ++errors;
        ++why[cause];
    }
    void add(const Figures &o)
    {
        // Pairs each list here with the same list of the other, so the one line below appends all
        // four. A new latency list has to be added to this row or it is lost in the totals.
        for (auto [to, from] : { std::pair { &registered, &o.registered }, std::pair { &signIn, &o.signIn },
                 std::pair { &push, &o.push }, std::pair { &pull, &o.pull } })
            to->insert(to->end(), from->begin(), from->end());
        errors += o.errors;
        for (const auto &[cause, n] : o.why)
            why[cause] += n;
        pushedBills += o.pushedBills;
        missedBills += o.missedBills;
        pushesWithMisses += o.pushesWithMisses;
        pulledRows += o.pulledRows;
    }
};

// The last column is the percentile at 1.0, the slowest call. A goal of 0 means that none is set,
// and no verdict is printed.
void printRow(const char *name, const std::vector<qint64> &v, double goalMs = 0)
{
    std::printf("  %-8s %7zu %9.2f %9.2f %9.2f", name, v.size(), percentileMs(v, 0.50), percentileMs(v, 0.99),
        percentileMs(v, 1.0));
    if (goalMs > 0)
        std::printf("   goal p99 < %.0f ms: %s", goalMs, percentileMs(v, 0.99) < goalMs ? "met" : "MISSED");
    std::printf("\n");
}

void printErrors(const Figures &f)
{
    std::printf("  errors: %lld\n", static_cast<long long>(f.errors));
    for (const auto &[cause, n] : f.why)
        std::printf("    %lld x %s\n", static_cast<long long>(n), cause.c_str());
}

// A device: its own loopback address, its account and what it has pulled.
struct Device {
    int index = 0;
    QString source;
    QString address;
    QString password = Security::md5Hex(QStringLiteral("bench password"));
    // What the server sent as "lasttimes", kept key by key and sent back in the next pull. An
    // empty object asks for everything.
    Json lastTimes = Json::object();
    // The ids of the bills made in earlier rounds, from which a round picks those to edit.
    std::vector<qint64> mine;
    qint64 nextId = 0;
    // The updatetime of the bills it pushes. Raising it before each round makes an edit newer than
    // the copy pushed before.
    qint64 stamp = 1700000000;
    int n = 0;
};

Device device(int index)
{
    Device d;
    d.index = index;
    // 127.0.0.2 and on: every device comes from an address of its own.
    d.source = QStringLiteral("127.0.%1.%2").arg((index + 2) / 250).arg((index + 2) % 250);
    d.address = QStringLiteral("device%1@bench.example").arg(index);
    // Gives each device a range of a trillion ids: device 0 counts from 1000000000000, device 1
    // from 2000000000000, so two devices do not push the same id.
    d.nextId = 1000000000000LL * (index + 1);
    return d;
}

// A code from the outbox, then the account; the client carries its token.
bool registerDevice(const ServerProcess &server, Client &c, const Device &d, Figures &f)
{
    // The figure covers the request for the code, the wait for it in the outbox, with the queue
    // for that file, and the registration itself. It is more than the server's own time, which is
    // why it is printed without a goal.
    QElapsedTimer t;
    t.start();
    c.post(QStringLiteral("account/getverifycode"), { { "v", d.address }, { "t", QStringLiteral("1") } });
    if (!c.failure().empty()) {
        f.fail("code: " + c.failure());
        return false;
    }
    const QString code = server.code(d.address);
    if (code.isEmpty()) {
        f.fail("code: not in the outbox");
        return false;
    }
    const Json v { { "account", toStd(d.address) }, { "pwd", toStd(d.password) }, { "code", toStd(code) },
        { "name", "bench" } };
    Json a = c.post(QStringLiteral("account/register"), { { "v", dumpJsonText(v) } });
    f.registered.push_back(t.nsecsElapsed() / 1000);
    // The failure is tested first because a post without a usable answer returns a discarded
    // value, and indexing that by key would throw.
    if (!c.failure().empty() || !a["data"]["token"].is_string()) {
        f.fail("register: " + (c.failure().empty() ? std::string("no token") : c.failure()));
        return false;
    }
    c.setToken(fromStd(a["data"]["token"].get<std::string>()));
    return true;
}

// Signs in; the client carries the new token.
bool signIn(Client &c, const Device &d, Figures &f)
{
    QElapsedTimer t;
    t.start();
    Json a = c.post(QStringLiteral("account/login"), { { "v", d.address }, { "pwd", d.password } });
    // Noted before the answer is judged, so a refused sign-in counts both among the latencies and
    // among the errors.
    f.signIn.push_back(t.nsecsElapsed() / 1000);
    if (!c.failure().empty() || !a["data"]["token"].is_string()) {
        f.fail("sign-in: " + (c.failure().empty() ? std::string("no token") : c.failure()));
        return false;
    }
    c.setToken(fromStd(a["data"]["token"].get<std::string>()));
    return true;
}

// A run of pages from the device's last times, as the app pulls; the ids
// of the bills it brought go to `seen`.
bool pullRun(Client &c, Device &d, Figures &f, std::set<qint64> *seen = nullptr)
{
    qint64 book = -1, offset = 0;
    std::optional<std::string> sign;
    Json newTimes = Json::object();
    // The limit keeps a server that reports more on every page from holding the device for ever.
    for (int p = 0; p < 10000; ++p) {
        QList<QPair<QString, QString>> fields { { "bookid", QString::number(book) },
            { "lasttimes", dumpJsonText(d.lastTimes) }, { "pageoffset", QString::number(offset) } };
        if (sign)
            fields.append({ "pagesign", fromStd(*sign) });
        QElapsedTimer t;
        t.start();
        Json a = c.post(QStringLiteral("syncv2/pull"), fields);
        f.pull.push_back(t.nsecsElapsed() / 1000);
        if (!c.failure().empty() || !a["data"].is_object()) {
            f.fail("pull: " + c.failure());
            return false;
        }
        Json &data = a["data"];
        f.pulledRows += qint64(data["changes"].size());
        if (seen)
            for (const Json &b : data["changes"])
                seen->insert(b.value("id", qint64(0)));
        // Gathered aside while the pages come in, with a later page replacing an earlier value of
        // the same key. All pages of a run must be asked for with the same last times.
        if (data.contains("lasttimes"))
            for (auto it = data["lasttimes"].begin(); it != data["lasttimes"].end(); ++it)
                newTimes[it.key()] = it.value();
        if (data.value("hasmore", 0) != 1)
            break;
        book = data["bookid"].get<qint64>();
        offset = data["pageoffset"].get<qint64>();
        sign = data["pagesign"].get<std::string>();
    }
    // Reached only after the pages are through. A run that fails returns earlier and leaves the
    // device's times as they were, so its next pull covers the same changes again.
    for (auto it = newTimes.begin(); it != newTimes.end(); ++it)
        d.lastTimes[it.key()] = it.value();
    return true;
}

// One round of a device: sign in, pull, push, pull; the pull after the push
// should bring every bill the push stored.
void deviceRound(quint16 port, Device &d, Figures &f)
{
    Client c(port, d.source); // a new connection, as after a pause
    // Without a token or a first pull the round ends here, before the device's bills or stamp are
    // touched; the failure is already counted.
    if (!signIn(c, d, f) || !pullRun(c, d, f))
        return;
    std::vector<Json> page;
    ++d.stamp;
    // Steps of 13 through the device's own bills. In the second round there are 20 of them and n
    // is 20, so the positions are 0, 13, 6, 19 and 12. In the first round there are none to edit
    // and the push consists of 20 new bills.
    for (int i = 0; i < kEditsPerRound && size_t(i) < d.mine.size(); ++i)
        page.push_back(bill(d.mine[(size_t(d.n) * 7 + size_t(i) * 13) % d.mine.size()], d.stamp, d.n + i));
    while (page.size() < size_t(kBillsPerRound)) {
        // Remembered under the id that the next line uses and then advances, so both must stay in
        // this order.
        d.mine.push_back(d.nextId);
        page.push_back(bill(d.nextId++, d.stamp, ++d.n));
    }
    QElapsedTimer t;
    t.start();
    Json pushed = c.post(QStringLiteral("bill/syncall"), { { "v", pushText(page) } });
    f.push.push_back(t.nsecsElapsed() / 1000);
    if (!c.failure().empty()) {
        f.fail("push: " + c.failure());
        return;
    }
    // The server lists the new and the edited bills it took apart from each other; only these ids
    // are looked for in the pull, as a bill that was not stored cannot be expected there.
    const Json &set = pushed["data"]["sync_result"]["bill"];
    std::vector<qint64> stored;
    for (const char *key : { "new_ids", "update_ids" })
        for (const Json &id : set[key])
            stored.push_back(id.get<qint64>());
    if (stored.size() != page.size())
        f.fail("push: bills not stored");
    std::set<qint64> seen;
    // A pull that fails leaves the whole push out of the count, so the share of missing bills
    // rests only on pulls that ran to their end.
    if (!pullRun(c, d, f, &seen))
        return;
    f.pushedBills += qint64(stored.size());
    const auto missed
        = std::count_if(stored.begin(), stored.end(), [&](qint64 id) { return !seen.count(id); });
    f.missedBills += missed;
    f.pushesWithMisses += missed > 0 ? 1 : 0;
}

// Runs `each(i)` for every index on a thread of its own.
template<class Each> void onThreads(int count, Each &&each)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&each, i] { each(i); });
    for (std::thread &t : threads)
        t.join();
}

bool devicesRun(const char *backend, const std::optional<PgAddress> &pg, int seconds, int periodMs)
{
    // Declared before the server so that it is destroyed after it: the process is stopped first,
    // then its database dropped.
    PgDatabase db(pg, QStringLiteral("devices"));
    ServerProcess server;
    QString error;
    if (!db.usable() || !server.start(db, &error)) {
        std::fprintf(stderr, "[%s] %s\n", backend, qPrintable(error));
        return false;
    }
    // Taken before any device connects, so it is the size of a server that has only started.
    const qint64 startKb = server.kb("VmRSS");
    RssSampler sampler(server);
    std::vector<Device> devices;
    for (int i = 0; i < kDevices; ++i)
        devices.push_back(device(i));
    // One per device, indexed like the devices, and used by that device's thread both in the
    // registration and in the rounds.
    std::vector<Figures> each(kDevices);
    // DOVANE_BENCH_BURST_PUSHES: devices signed in beforehand push and pull
    // while the crowd registers and then signs in at once.
    const bool burstPushes = qEnvironmentVariableIsSet("DOVANE_BENCH_BURST_PUSHES");
    std::vector<Device> steady;
    std::vector<std::unique_ptr<Client>> steadyClients;
    Figures steadyFigures;
    // These take the indexes after the crowd's, 100 to 103, and so have addresses, accounts and id
    // ranges apart from it. Their registrations come before the burst is timed.
    if (burstPushes)
        for (int i = 0; i < kSteadyDevices; ++i) {
            steady.push_back(device(kDevices + i));
            auto c = std::make_unique<Client>(server.port(), steady.back().source);
            if (registerDevice(server, *c, steady.back(), steadyFigures))
                steadyClients.push_back(std::move(c));
        }
    std::atomic<bool> burstOver { false };
    // Given its full size before the threads start, as each keeps a reference to an element and
    // growing the vector would move them.
    std::vector<Figures> steadyEach(steadyClients.size());
    std::vector<std::thread> steadyThreads;
    for (size_t i = 0; i < steadyClients.size(); ++i)
        steadyThreads.emplace_back([&, i] {
            Device &d = steady[i];
            Figures &f = steadyEach[i];
            // The flag is looked at between passes, so a push and pull already begun are finished
            // and counted.
            while (!burstOver) {
                // A new connection each time, as after a pause: it needs a
                // free worker.
                Client c(server.port(), d.source);
                // A token belongs to the account and not to the connection: the one from
                // registering serves every new connection, and no password check is needed here.
                c.setToken(steadyClients[i]->token());
                std::vector<Json> page;
                ++d.stamp;
                while (page.size() < size_t(kBillsPerRound))
                    page.push_back(bill(d.nextId++, d.stamp, ++d.n));
                QElapsedTimer t;
                t.start();
                c.post(QStringLiteral("bill/syncall"), { { "v", pushText(page) } });
                f.push.push_back(t.nsecsElapsed() / 1000);
                if (!c.failure().empty())
                    f.fail("push: " + c.failure());
                pullRun(c, d, f);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    // Registration: all at once, as a crowd's first start would come.
    std::vector<bool> registered(kDevices, false);
    QElapsedTimer burst;
    burst.start();
    onThreads(kDevices, [&](int i) {
        Client c(server.port(), devices[size_t(i)].source);
        registered[size_t(i)] = registerDevice(server, c, devices[size_t(i)], each[size_t(i)]);
    });
    // Then every device signs in at once: more password checks than workers.
    std::vector<Figures> crowdSignIns(kDevices);
    if (burstPushes)
        onThreads(kDevices, [&](int i) {
            if (!registered[size_t(i)])
                return;
            Client c(server.port(), devices[size_t(i)].source);
            signIn(c, devices[size_t(i)], crowdSignIns[size_t(i)]);
        });
    // Read before the flag is set and the steady threads are joined, so the end of their last pass
    // is not part of the time shown.
    const qint64 burstMs = burst.elapsed();
    burstOver = true;
    for (std::thread &t : steadyThreads)
        t.join();
    for (const Figures &f : steadyEach)
        steadyFigures.add(f);
    // Set once the burst is over, so the rounds get the full number of seconds however long
    // registering took.
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    onThreads(kDevices, [&](int i) {
        if (!registered[size_t(i)])
            return;
        Device &d = devices[size_t(i)];
        // With a period of 5000 ms and 100 devices the first rounds start 50 ms apart, device 37
        // at 1850 ms. Multiplying before dividing keeps periods that are not multiples of 100 from
        // being rounded down first.
        auto next = start + std::chrono::milliseconds(qint64(periodMs) * i / kDevices);
        // No round begins at or after the end, but one that has begun runs to its finish. A round
        // due at 0 that takes 7 s puts the next at 7 s and the one after at 12 s: slots gone by
        // are not made up.
        while (next < until) {
            std::this_thread::sleep_until(next);
            deviceRound(server.port(), d, each[size_t(i)]);
            // A late round does not make the next one come sooner.
            next = std::max(next + std::chrono::milliseconds(periodMs), std::chrono::steady_clock::now());
        }
    });
    const qint64 peakSampled = sampler.stop();
    Figures all;
    for (const Figures &f : each)
        all.add(f);
    // Lets the server settle with no requests before its idle size is read.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const qint64 idleKb = server.kb("VmRSS");
    // The kernel keeps this mark itself, so it also holds a peak that falls between two samples.
    // The goal is judged by it.
    const qint64 hwmKb = server.kb("VmHWM");

    std::printf("\n[%s] %d devices, each from its own address: register, then every %d ms sign in, pull, "
                "push %d bills, pull; %d s\n",
        backend, kDevices, periodMs, kBillsPerRound, seconds);
    std::printf("  %-8s %7s %9s %9s %9s\n", "op", "count", "p50 ms", "p99 ms", "max ms");
    printRow("register", all.registered);
    printRow("sign-in", all.signIn, kGoalSignInP99Ms);
    printRow("push", all.push, kGoalSyncP99Ms);
    printRow("pull", all.pull, kGoalSyncP99Ms);
    printErrors(all);
    if (burstPushes) {
        std::printf(
            "  while %d devices registered, then signed in all at once (%.1f s), %zu signed in before pushed "
            "and pulled:\n",
            kDevices, double(burstMs) / 1000.0, steadyClients.size());
        printRow("push", steadyFigures.push, kGoalSyncP99Ms);
        printRow("pull", steadyFigures.pull, kGoalSyncP99Ms);
        printErrors(steadyFigures);
        Figures crowd;
        for (const Figures &f : crowdSignIns)
            crowd.add(f);
        std::printf("  the crowd's sign-ins at once:\n");
        printRow("sign-in", crowd.signIn);
        printErrors(crowd);
    }
    std::printf("  pull right after a push: %lld of %lld pushed bills missing, in %lld of %zu pushes\n",
        static_cast<long long>(all.missedBills), static_cast<long long>(all.pushedBills),
        static_cast<long long>(all.pushesWithMisses), all.push.size());
    std::printf(
        "  server RSS: started %.1f MB, peak %.1f MB (VmHWM; sampled %.1f), idle after %.1f MB   goal "
        "< %.0f MB: %s\n",
        mb(startKb), mb(hwmKb), mb(peakSampled), mb(idleKb), kGoalServerMb,
        mb(hwmKb) < kGoalServerMb ? "met" : "MISSED");
    // True says that the run took place. Missed goals and failed requests are printed but do not
    // change the result.
    return true;
}

bool storeRun(const char *backend, const std::optional<PgAddress> &pg, qint64 bills)
{
    PgDatabase db(pg, QStringLiteral("store"));
    ServerProcess server;
    QString error;
    if (!db.usable() || !server.start(db, &error)) {
        std::fprintf(stderr, "[%s] %s\n", backend, qPrintable(error));
        return false;
    }
    std::vector<Device> homes;
    for (int i = 0; i < kHouseholds; ++i)
        homes.push_back(device(i));
    std::vector<Figures> fill(kHouseholds), pulls(kHouseholds);
    // An entry stays empty when its household could not register, and the later steps skip it. The
    // others keep their client, with its token, for the pushes and the pull.
    std::vector<std::unique_ptr<Client>> clients(kHouseholds);
    onThreads(kHouseholds, [&](int i) {
        auto c = std::make_unique<Client>(server.port(), homes[size_t(i)].source);
        if (registerDevice(server, *c, homes[size_t(i)], fill[size_t(i)]))
            clients[size_t(i)] = std::move(c);
    });
    // Taken after the hundred registrations, so "started" here includes what they left in memory,
    // unlike in the devices run.
    const qint64 startKb = server.kb("VmRSS");
    QElapsedTimer t;
    t.start();
    // Each household's bills in the largest pushes a device sends, a few
    // households at a time (more only queue behind SQLite's one writer).
    std::atomic<int> nextHome { 0 };
    onThreads(kFillers, [&](int) {
        // The atomic counter hands each household to just one thread, so its device, client and
        // figures need no lock. A thread ends when the number it draws is 100 or more.
        for (int i; (i = nextHome++) < kHouseholds;) {
            if (!clients[size_t(i)])
                continue;
            Device &d = homes[size_t(i)];
            Figures &f = fill[size_t(i)];
            Client &c = *clients[size_t(i)];
            // Spreads the remainder over the first households: 100050 bills give 1001 to each of
            // the first 50 and 1000 to each of the rest, which adds up to the number asked for.
            const qint64 share = bills / kHouseholds + (i < bills % kHouseholds ? 1 : 0);
            for (qint64 done = 0; done < share;) {
                std::vector<Json> page;
                // Both limits are needed: 1001 bills go out as five pushes of 200 and a last one
                // of 1.
                for (; page.size() < size_t(kFillPush) && done < share; ++done)
                    page.push_back(bill(d.nextId++, d.stamp, ++d.n));
                QElapsedTimer p;
                p.start();
                c.post(QStringLiteral("bill/syncall"), { { "v", pushText(page) } });
                f.push.push_back(p.nsecsElapsed() / 1000);
                if (!c.failure().empty())
                    f.fail("push: " + c.failure());
            }
        }
    });
    const qint64 fillMs = t.elapsed();
    const qint64 filledKb = server.kb("VmRSS");
    t.restart();
    // Every household's first pull of all it has, all at once.
    onThreads(kHouseholds, [&](int i) {
        if (!clients[size_t(i)])
            return;
        Device &d = homes[size_t(i)];
        d.lastTimes = Json::object();
        pullRun(*clients[size_t(i)], d, pulls[size_t(i)]);
    });
    const qint64 pullMs = t.elapsed();
    const qint64 pulledKb = server.kb("VmRSS");
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const qint64 idleKb = server.kb("VmRSS");
    const qint64 hwmKb = server.kb("VmHWM");
    Figures f, p;
    for (int i = 0; i < kHouseholds; ++i) {
        f.add(fill[size_t(i)]);
        p.add(pulls[size_t(i)]);
    }
    std::printf("\n[%s] a store of %lld bills in %d households, pushed %d a push, then each household's "
                "first pull\n",
        backend, static_cast<long long>(bills), kHouseholds, kFillPush);
    std::printf("  %-8s %7s %9s %9s %9s\n", "op", "count", "p50 ms", "p99 ms", "max ms");
    printRow("push", f.push);
    printRow("pull", p.pull);
    printErrors(f);
    printErrors(p);
    std::printf("  pushes %.1f s, pulls %.1f s (%lld bills pulled)\n", double(fillMs) / 1000.0,
        double(pullMs) / 1000.0, static_cast<long long>(p.pulledRows));
    std::printf("  server RSS: started %.1f MB, after the pushes %.1f MB, after the pulls %.1f MB, idle %.1f "
                "MB, peak %.1f MB (VmHWM)   goal < %.0f MB: %s\n",
        mb(startKb), mb(filledKb), mb(pulledKb), mb(idleKb), mb(hwmKb), kGoalServerMb,
        mb(hwmKb) < kGoalServerMb ? "met" : "MISSED");
    return true;
}

struct User {
    QString id;
    QString token;
};

// Puts a signed-in user straight into the server in this process, so this part needs neither a
// code from the outbox nor a password check.
User makeUser(DovaneServer &server, const QString &id)
{
    return User { id, addSignedInUser(server, id, QStringLiteral("bench.example")) };
}

void firstPullRun(DovaneServer &server, const char *backend)
{
    const User user = makeUser(server, QStringLiteral("bulk"));
    // The bills arrive as pushes would bring them, a thousand per transaction.
    for (int from = 0; from < kFirstPullBills; from += 1000) {
        Json changed = Json::array();
        // The ids run from 8000000000000000000 up, still below the largest signed 64-bit number of
        // about 9.22 times 10 to the 18th.
        for (int i = from; i < from + 1000; ++i)
            changed.push_back(bill(8000000000000000000LL + i, 1700000000 + i, i));
        server.context().store.transaction(
            Store::Kind::Write, [&](Sql &s) { SyncStore::pushBills(s, user.id, changed, {}, nowSeconds()); });
    }

    // Through the operation: the checks, the transaction, the answer built.
    const SigningConstants k = wire().signing;
    // The same headers that Client sends, in the form dispatch takes. They are made afresh for
    // each page, as the request id holds the current time.
    auto headers = [&](const QString &module, const QString &action) {
        const QString reqId
            = Security::buildRequestId(k, wire().package, nowMs(), QStringLiteral("100"), module, action);
        return QList<QPair<QByteArray, QByteArray>> { { "Content-Type", "application/x-www-form-urlencoded" },
            { "os", "7" }, { "Pkg", wire().package.toUtf8() }, { "Mk", "vudido" },
            { "Ctrl", module.toUtf8() }, { "Act", action.toUtf8() }, { "Reqidv2", reqId.toLatin1() },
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
            // The text %7B%7D is "{}" in percent encoding: no last times, hence a pull from the
            // start.
            QByteArray body = "bookid=" + QByteArray::number(book)
                + "&lasttimes=%7B%7D&pageoffset=" + QByteArray::number(offset);
            if (sign)
                body += "&pagesign=" + QByteArray::fromStdString(*sign);
            const auto h = headers(QStringLiteral("syncv2"), QStringLiteral("pull"));
            // Started after the headers are built, so only the server's part is added up:
            // dispatching the request and making the text of the answer.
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
        Client c(server.port(), QStringLiteral("127.0.0.1"));
        c.setToken(user.token);
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        // Runs across the whole loop, so this figure also holds the client's share: signing,
        // sending and parsing each page.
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
            // In a block of its own, so that the handle and the query are gone before the
            // connection is removed by name below.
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
                // Started after the connection is open, so that connecting is not counted against
                // the SELECT.
                QElapsedTimer t;
                t.start();
                QSqlQuery q(db);
                // Tells Qt that the rows are read once from first to last, so it need not keep
                // those already passed.
                q.setForwardOnly(true);
                q.prepare(QStringLiteral(
                    "SELECT id, seq, deleted, body FROM sync_bill WHERE shelf = ? ORDER BY seq"));
                // The shelf of book -1 for this user, the book that bill() gives every bill, so
                // the rows are the ones pulled above.
                q.addBindValue(shelfOf(-1, user.id));
                q.exec();
                // Adding up the columns makes the loop fetch every value, the body text included,
                // and not merely step over the rows.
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

// The first pull through the operation needs the server in this process.
bool firstPullOn(const char *backend, const std::optional<PgAddress> &pg)
{
    // Outlives the server, which is confined to the inner block below, so no connection of that
    // server is left when the database is dropped.
    PgDatabase db(pg, QStringLiteral("first"));
    QTemporaryDir dir;
    ServerConfig config;
    config.dataDir = dir.path();
    config.signing = wire().signing;
    config.packageNames = QStringList { wire().package };
    if (pg) {
        config.database.driver = QStringLiteral("postgres");
        config.database.pgHost = pg->host;
        config.database.pgPort = pg->port;
        config.database.pgUser = pg->user;
        config.database.pgDatabase = db.name();
    }
    // An empty result from finish() is taken as success. It is not called at all when the database
    // could not be made.
    bool ok = db.usable() && config.finish().isEmpty();
    if (ok) {
        DovaneServer server(config);
        QString error;
        ok = server.start(&error);
        if (!ok)
            std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        else
            firstPullRun(server, backend);
    }
    return ok;
}

bool runOn(
    const char *backend, const std::optional<PgAddress> &pg, int seconds, int periodMs, qint64 storeBills)
{
    bool ok = devicesRun(backend, pg, seconds, periodMs);
    if (qEnvironmentVariableIsSet("DOVANE_BENCH_DEVICES_ONLY"))
        return ok;
    // The call stands before "&& ok" so that it runs even when an earlier part failed; the other
    // way round, one failure would skip the rest. The same holds for the line below.
    ok = storeRun(backend, pg, storeBills) && ok;
    return firstPullOn(backend, pg) && ok;
}

} // namespace

int main(int argc, char **argv)
{
    // As the server program does, for the first pull in this process.
    DovaneServer::setUpProcess();
    QCoreApplication app(argc, argv);
    // Each figure as it comes, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // An unset variable or one that is no number gives 0, which the test below turns into 30. The
    // --seconds argument is read afterwards and so wins over the variable.
    int seconds = qEnvironmentVariableIntValue("DOVANE_BENCH_SECONDS");
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at >= 0 && at + 1 < args.size())
        seconds = args[at + 1].toInt();
    if (seconds <= 0)
        seconds = 30;
    // How often each device signs in and synchronises.
    int periodMs = qEnvironmentVariableIntValue("DOVANE_BENCH_PERIOD_MS");
    if (periodMs <= 0)
        periodMs = 5000;
    qint64 storeBills = qEnvironmentVariable("DOVANE_BENCH_STORE_BILLS").toLongLong();
    if (storeBills <= 0)
        storeBills = 100000;
    // No address means SQLite for each part of the run.
    bool ok = runOn("SQLite", std::nullopt, seconds, periodMs, storeBills);
    // Leaving PostgreSQL out is not a failure: the exit status then rests on the SQLite run alone.
    if (const auto pg = pgAddress())
        ok = runOn("PostgreSQL", pg, seconds, periodMs, storeBills) && ok;
    else
        std::printf("\n[PostgreSQL] skipped: DOVANE_TEST_PG names no cluster\n");
    // The status is 1 only when a part could not be run; figures beyond their goals still end with
    // 0.
    return ok ? 0 : 1;
}
