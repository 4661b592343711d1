#include "app/server.h"

#include "app/daily_jobs.h"
#include "app/data_folder_lock.h"
#include "app/front_door.h"
#include "common/time/clock.h"
#include "modules/accounts.h"
#include "util/file_modes.h"
#include "util/reply_texts.h"
#include "util/secrets.h"
#include "util/server_log.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <httplib.h>

#include <regex>

#include <unistd.h>

namespace {
constexpr size_t kWorkers = 64;

// Thrown out of a request's transaction so a refusal leaves nothing behind.
struct RollbackOnly { };

QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, const char *name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// The library's own options set SO_REUSEPORT: a second server, or any
// other program of the same user, could then bind this port too and the
// kernel would hand it a share of the devices' connections. Only the
// address is reused, so a restart is not kept waiting by closed connections.
void listeningSocketOptions(socket_t sock)
{
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

bool isDigest(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(s).hasMatch();
}

void sendJson(httplib::Response &res, const QByteArray &body)
{
    res.set_content(body.constData(), size_t(body.size()), "application/json; charset=utf-8");
}

// Requests read so far, for MemoryTrimmer.
std::atomic<quint64> requestsRead { 0 };

void requestRead()
{
    FrontDoor::requestRead();
    ++requestsRead;
}
} // namespace

// glibc keeps in its arenas what the workers freed: after a burst of pull
// pages the resident size stayed near its peak for good. A few seconds
// after requests were served, the free pages go back to the system.
class DovaneServer::MemoryTrimmer {
public:
    MemoryTrimmer()
        : _thread([this] { run(); })
    {
    }
    ~MemoryTrimmer()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }

private:
    void run()
    {
        quint64 seen = requestsRead.load();
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_wake.wait_for(lock, std::chrono::seconds(2), [this] { return _stop; })) {
            const quint64 now = requestsRead.load();
            if (now == seen)
                continue;
            seen = now;
#ifdef __GLIBC__
            lock.unlock();
            malloc_trim(0);
            lock.lock();
#endif
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

QList<QPair<QString, QString>> parseFormBody(const QByteArray &body)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        QByteArray name = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        out.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value)) });
    }
    return out;
}

void DovaneServer::setUpProcess()
{
#ifdef __GLIBC__
    // glibc gives each of the workers a malloc arena of its own, each
    // keeping what it freed: under load that alone took the resident size
    // past 180 MB. A few shared arenas keep it under 100 MB at the same
    // throughput.
    mallopt(M_ARENA_MAX, 8);
    // Large blocks (pull pages, pushes, uploads) each get pages of their
    // own, back to the system when freed, rather than the threshold
    // glibc raises after each such free, past which they stay in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

DovaneServer::DovaneServer(ServerConfig config)
    : _ctx(std::make_unique<ServerContext>(std::move(config)))
{
}

DovaneServer::~DovaneServer()
{
    stop();
}

QString DovaneServer::baseUrl() const
{
    const QString host = _ctx->config.listenAddress == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1")
                                                                                : _ctx->config.listenAddress;
    return QStringLiteral("%1://%2:%3").arg(_ctx->config.tls() ? "https" : "http", host).arg(_port);
}

bool DovaneServer::start(QString *error)
{
    if (!Secrets::init()) {
        *error = QStringLiteral("the crypto library did not start");
        return false;
    }
    Secrets::setPasswordChecksAtOnce(_ctx->config.passwordChecksAtOnce);
    // A sign-in waiting for its check's turn leaves its worker's place and
    // its database connection to others meanwhile.
    Secrets::setPasswordWaitHooks(
        [] {
            if (FrontDoor::stepAway())
                Store::closeThreadConnections();
        },
        &FrontDoor::stepBack);
    if (!FileModes::ownFolder(_ctx->config.dataDir, error))
        return false;
    // Before anything in the folder is opened or written.
    _folderLock = DataFolderLock::take(_ctx->config.dataDir, error);
    if (!_folderLock)
        return false;
    return startServing(error);
}

bool DovaneServer::startServing(QString *error)
{
    const ServerConfig &cfg = _ctx->config;
    if (!cfg.logFile.isEmpty()
        && (!FileModes::ownFile(cfg.logFile, error) || !ServerLog::open(cfg.logFile, error)))
        return false;
    if (!_ctx->store.postgres()) {
        // SQLite gives its -wal and -shm the mode of the database file.
        if (!FileModes::ownFile(cfg.database.sqlitePath, error))
            return false;
        for (const char *side : { "-wal", "-shm", "-journal" })
            FileModes::tighten(cfg.database.sqlitePath + QLatin1String(side));
    }
    FileModes::tighten(cfg.outboxPath());
    if (cfg.tls()) {
        *error = FileModes::othersCanRead(cfg.tlsKey);
        if (!error->isEmpty())
            return false;
    }
    if (!_ctx->store.open(error))
        return false;
    if (cfg.mailMode == QLatin1String("smtp")) {
        _ctx->mail = std::make_unique<MailQueue>(cfg.smtp, [](const MailMessage &m, const QString &why) {
            ServerLog::warn(QStringLiteral("could not mail %1: %2").arg(m.to, why));
        });
    }
    _table = OperationTable::build();

    if (cfg.tls())
        _http = std::make_unique<httplib::SSLServer>(
            cfg.tlsCert.toLocal8Bit().constData(), cfg.tlsKey.toLocal8Bit().constData());
    else
        _http = std::make_unique<httplib::Server>();
    if (!_http->is_valid()) {
        *error = QStringLiteral("the TLS certificate or key could not be read");
        return false;
    }
    // Uploads are the largest bodies; operations are held to their own limit below.
    _http->set_payload_max_length(size_t(std::max(cfg.maxBodyBytes, cfg.maxUploadBytes) + 64 * 1024));
    // Connections reach the workers through FrontDoor, one request at a
    // time once it has arrived; it keeps them alive between requests and
    // sets their read and write time-outs and TCP_NODELAY.

    for (const OperationTable::RawRoute &r : _table.rawRoutes()) {
        auto handler = [this, h = r.handler](const httplib::Request &req, httplib::Response &res) {
            requestRead();
            h(*_ctx, req, res);
        };
        const std::string pattern = r.pattern.toStdString();
        if (r.method == QLatin1String("GET"))
            _http->Get(pattern, handler);
        else if (r.method == QLatin1String("PUT"))
            _http->Put(pattern, handler);
        else if (r.method == QLatin1String("DELETE"))
            _http->Delete(pattern, handler);
        else
            _http->Post(pattern, handler);
    }
    // The body is read here, not by the library: its own reading of a form
    // refuses anything over 8 KiB, and a push of 50 bills is larger. The
    // library tries such handlers before the others, so a route of its own
    // that this pattern also matches is handed the request from here.
    _http->Post(R"(/([A-Za-z0-9_]+)/([A-Za-z0-9_]+))",
        [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &content) {
            const size_t limit = size_t(_ctx->config.maxBodyBytes);
            QByteArray body;
            const bool whole = content([&](const char *data, size_t n) {
                body.append(data, qsizetype(n));
                return size_t(body.size()) <= limit;
            });
            // A body cut short or over the limit never reaches an operation:
            // run with no fields, "account/logout" ended the caller's token.
            requestRead();
            if (!whole || size_t(body.size()) > limit) {
                res.status = 413;
                Reply tooLarge = fail(ErrorCode::kTooLarge, QStringLiteral("请求内容过大"));
                ReplyTexts::translateEnvelope(tooLarge.envelope,
                    ReplyTexts::languageOf(
                        ReplyTexts::languageTag(QByteArray::fromStdString(req.get_header_value("Clang")),
                            QByteArray::fromStdString(req.get_header_value("CRegion")))));
                sendJson(res, tooLarge.text());
                return;
            }
            for (const OperationTable::RawRoute &raw : _table.rawRoutes()) {
                std::smatch m;
                if (raw.method != QLatin1String("POST")
                    || !std::regex_match(req.path, m, std::regex(raw.pattern.toStdString())))
                    continue;
                httplib::Request copy = req;
                copy.body = body.toStdString();
                copy.matches = m;
                raw.handler(*_ctx, copy, res);
                return;
            }
            QList<QPair<QByteArray, QByteArray>> headers;
            for (const auto &[k, v] : req.headers)
                headers.append({ QByteArray::fromStdString(k), QByteArray::fromStdString(v) });
            const Reply r
                = dispatch(QString::fromStdString(req.matches[1]), QString::fromStdString(req.matches[2]),
                    body, headers, QString::fromStdString(req.remote_addr));
            sendJson(res, r.text());
        });
    _http->set_post_routing_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.has_header("X-Content-Type-Options"))
            res.set_header("X-Content-Type-Options", "nosniff");
        FrontDoor::answered();
    });
    _http->set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // A route that answered with its own body keeps it.
        if (res.status == 413 && res.body.empty())
            sendJson(res, fail(ErrorCode::kTooLarge, QStringLiteral("请求内容过大")).text());
    });
    _http->set_exception_handler([](const httplib::Request &req, httplib::Response &res, std::exception_ptr) {
        ServerLog::warn(QStringLiteral("unexpected failure on %1").arg(QString::fromStdString(req.path)));
        res.status = 500;
    });

    const std::string host = cfg.listenAddress.toStdString();
    // The library listens with a queue of 5 connections: many devices
    // connecting at once overflowed it, and those dropped waited a second
    // for their retry, some in vain. A second listen() sets a longer queue.
    socket_t listening = INVALID_SOCKET;
    _http->set_socket_options([&listening](socket_t sock) {
        listeningSocketOptions(sock);
        if (listening == INVALID_SOCKET)
            listening = sock;
    });
    const int port = cfg.port == 0 ? _http->bind_to_any_port(host)
                                   : (_http->bind_to_port(host, cfg.port) ? cfg.port : -1);
    _http->set_socket_options(listeningSocketOptions);
    if (port > 0 && listening != INVALID_SOCKET)
        ::listen(listening, SOMAXCONN);
    if (port <= 0) {
        *error = QStringLiteral("cannot listen on %1:%2 (is another program using the port?)")
                     .arg(cfg.listenAddress)
                     .arg(cfg.port);
        return false;
    }
    _port = quint16(port);
    _ctx->port = _port;
    _ctx->publicUrl = cfg.publicUrl.isEmpty() ? baseUrl() : cfg.publicUrl;
    while (_ctx->publicUrl.endsWith(QLatin1Char('/')))
        _ctx->publicUrl.chop(1);
    FrontDoor::Options door;
    door.workers = int(kWorkers);
    door.perClient = cfg.connectionsPerClient;
    door.deadlineSec = cfg.requestDeadlineSec;
    door.keepAliveSec = cfg.keepAliveSec;
    door.tls = cfg.tls();
    _listening = int(listening);
    _door = std::make_unique<FrontDoor>(*_http, _listening, door);
    _door->start();
    // The address configured (0.0.0.0 is every interface), not the one this
    // machine reaches it on: the owner checks here that the setting took.
    ServerLog::info(QStringLiteral("listening on %1 port %2 over %3 (%4 operations)")
                        .arg(cfg.listenAddress)
                        .arg(_port)
                        .arg(cfg.tls() ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(_table.paths().size()));
    _daily = std::make_unique<DailyRunner>(*_ctx);
    _daily->start();
    _trimmer = std::make_unique<MemoryTrimmer>();
    return true;
}

void DovaneServer::stop()
{
    _daily.reset();
    _trimmer.reset();
    _door.reset();
    if (_listening >= 0)
        ::close(_listening);
    _listening = -1;
    _http.reset();
    // What was queued before the stop still goes out.
    _ctx->mail.reset();
}

std::optional<Reply> DovaneServer::refuseSignature(
    const QString &module, const QString &action, const QList<QPair<QByteArray, QByteArray>> &headers) const
{
    const ServerConfig &cfg = _ctx->config;
    if (!headerOf(headers, "Content-Type").startsWith("application/x-www-form-urlencoded"))
        return refuse(ErrorCode::kBadSignature, QStringLiteral("非法请求"));
    if (QString::fromUtf8(headerOf(headers, "Ctrl")) != module
        || QString::fromUtf8(headerOf(headers, "Act")) != action || headerOf(headers, "Mk") != "vudido"
        || headerOf(headers, "os") != "7"
        || (!cfg.packageNames.isEmpty()
            && !cfg.packageNames.contains(QString::fromUtf8(headerOf(headers, "Pkg")))))
        return refuse(ErrorCode::kBadSignature, QStringLiteral("签名无效"));
    const QString reqId = QString::fromLatin1(headerOf(headers, "Reqidv2"));
    if (!isDigest(reqId)
        || !Secrets::sameText(QString::fromLatin1(headerOf(headers, "Tok")),
            Security::buildRequestToken(cfg.signing, reqId, module, action)))
        return refuse(ErrorCode::kBadSignature, QStringLiteral("签名无效"));
    return std::nullopt;
}

Reply DovaneServer::dispatch(const QString &module, const QString &action, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers, const QString &clientAddress)
{
    QElapsedTimer timer;
    timer.start();
    const QString path = module + QLatin1Char('/') + action;
    Reply reply;
    auto finish = [&](Reply r) {
        const int ec = r.envelope.value("ec", 0);
        QString code = QString::number(ec);
        if (ec == ErrorCode::kRefused) {
            const Json inner
                = parseJsonOrDiscarded(QString::fromStdString(r.envelope.value("em", std::string())));
            if (inner.is_object())
                code += QLatin1Char('/') + QString::number(inner.value("code", 0));
        }
        if (ec != 200 || timer.elapsed() > 500)
            ServerLog::info(QStringLiteral("%1 ec=%2 %3 ms").arg(path, code).arg(timer.elapsed()));
        ReplyTexts::translateEnvelope(r.envelope,
            ReplyTexts::languageOf(
                ReplyTexts::languageTag(headerOf(headers, "Clang"), headerOf(headers, "CRegion"))));
        return r;
    };
    if (const auto refused = refuseSignature(module, action, headers))
        return finish(*refused);
    if (body.size() > _ctx->config.maxBodyBytes)
        return finish(fail(ErrorCode::kTooLarge, QStringLiteral("请求内容过大")));
    const Operation *op = _table.find(path);
    if (!op)
        return finish(fail(ErrorCode::kNotFound, QStringLiteral("此服务器不提供该功能")));

    Call call { *_ctx, module, action, parseFormBody(body), headers, {}, {}, clientAddress, nullptr };
    try {
        const QString token = QString::fromUtf8(headerOf(headers, "utoken"));
        if (!token.isEmpty()) {
            call.tokenDigest = Secrets::digest(token);
            // On PostgreSQL such an operation reads it in its first round trip.
            call.tokenPending = op->readsToken && _ctx->store.postgres();
            if (!call.tokenPending) {
                Sql sql = _ctx->store.plain();
                if (const auto refused = call.lookUpToken(sql))
                    return finish(*refused);
            }
        }
        if (op->access == Access::SignedIn && call.userId.isEmpty() && !call.tokenPending)
            return finish(refuse(ErrorCode::kSignedOut, QStringLiteral("请先登录")));
        if (op->ownTransactions)
            return finish(op->handler(call));
        _ctx->store.transaction(
            op->kind,
            [&](Sql &sql) {
                call.sql = &sql;
                reply = op->handler(call);
                if (call.tokenPending)
                    throw StoreError("the operation answered without reading its token");
                // A refusal changes nothing.
                if (reply.envelope.value("ec", 0) != 200 && !reply.keepWrites)
                    throw RollbackOnly {};
            },
            call.writeTurn());
    } catch (const RollbackOnly &) {
    } catch (const StoreError &e) {
        ServerLog::warn(QStringLiteral("%1: storage failed: %2").arg(path, QString::fromUtf8(e.what())));
        reply = fail(ErrorCode::kServer, QStringLiteral("服务器繁忙，请稍后再试"));
    } catch (const std::exception &e) {
        ServerLog::warn(QStringLiteral("%1: failed: %2").arg(path, QString::fromUtf8(e.what())));
        reply = fail(ErrorCode::kServer, QStringLiteral("服务器繁忙，请稍后再试"));
    }
    return finish(reply);
}
