/*
 * Runs a small HTTP/1.1 server on its own thread, answers from registered handlers and produces
 * faults on demand. PeerWorker gathers the bytes of each socket, cuts out complete requests and
 * passes them to StandInServer::serve(), which runs a control command or else logs the request,
 * picks a fault and calls the handler. answer() then writes the reply in the way the fault asks.
 * Routes, faults and the log are shared between the caller's thread and the worker's, so _mutex
 * guards them. Starting and stopping reach the worker through blocking calls into its thread.
 */
#include "peer/peer_worker.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

QByteArray PeerRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QList<QByteArray> PeerRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names << h.first;
    return names;
}

// Each pair is split at its first '=', so later ones stay in the value. A pair without '=' gives a
// name with an empty value, and empty pairs are skipped.
QList<QPair<QString, QString>> PeerRequest::formFields() const
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Plus signs must become spaces before the percent decoding, or an escaped plus would be
        // lost too: "1%2B1+x" decodes to "1+1 x".
        k.replace('+', ' ');
        v.replace('+', ' ');
        fields.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(v)) });
    }
    return fields;
}

QString PeerRequest::formField(const QString &name) const
{
    for (const auto &f : formFields())
        if (f.first == name)
            return f.second;
    return {};
}

// Walks from boundary to boundary. Another content type gives no parts; a body cut off inside a
// part gives the parts completed before it.
QList<PeerRequest::Part> PeerRequest::multipartParts() const
{
    QList<Part> parts;
    const QByteArray type = header("Content-Type");
    const int b = type.indexOf("boundary=");
    if (!type.startsWith("multipart/") || b < 0)
        return parts;
    const QByteArray boundary = "--" + type.mid(b + 9).replace("\"", "");
    int pos = body.indexOf(boundary);
    while (pos >= 0) {
        pos += boundary.size();
        if (body.mid(pos, 2) == "--")
            break;
        const int headersEnd = body.indexOf("\r\n\r\n", pos);
        // The line break before a boundary belongs to the boundary, so it is part of the search
        // and doesn't end up in the part's bytes.
        const int next = body.indexOf("\r\n" + boundary, headersEnd);
        if (headersEnd < 0 || next < 0)
            break;
        Part part;
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
            auto quoted = [&l](const QByteArray &key) {
                const int at = l.indexOf(key + "=\"");
                if (at < 0)
                    return QString();
                const int start = at + key.size() + 2;
                return QString::fromUtf8(l.mid(start, l.indexOf('"', start) - start));
            };
            if (l.toLower().startsWith("content-disposition:")) {
                // The leading space keeps the search for the name from matching inside
                // filename="...", whichever of the two comes first.
                part.name = quoted(" name");
                part.fileName = quoted("filename");
            }
        }
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        pos = next + 2;
    }
    return parts;
}

PeerResponse PeerResponse::json(const Json &value, int status)
{
    PeerResponse r;
    r.status = status;
    r.body = dumpJson(value);
    return r;
}

PeerResponse PeerResponse::text(const QByteArray &body, int status)
{
    PeerResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = body;
    return r;
}

// ---- worker -----------------------------------------------------------

PeerWorker::PeerWorker(StandInServer *owner)
    : _owner(owner)
{
}

// Must run on the worker's thread, to which the server and its sockets then belong. Port 0 lets
// the system choose; the result is the port really bound, or 0 on failure.
quint16 PeerWorker::listen(quint16 port)
{
    _server = new QTcpServer(this);
    if (!_server->listen(QHostAddress::LocalHost, port))
        return 0;
    connect(_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = _server->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                _buffers.remove(s);
                // Deletion is deferred because the socket is still emitting this signal.
                s->deleteLater();
            });
        }
    });
    return _server->serverPort();
}

void PeerWorker::shutdown()
{
    if (_server) {
        _server->close();
        for (QTcpSocket *s : _server->findChildren<QTcpSocket *>())
            s->abort();
    }
    for (QTcpSocket *s : findChildren<QTcpSocket *>())
        s->abort();
}

// One read may bring a part of a request or more than one, so bytes collect per socket. The loop
// takes out complete requests; an incomplete rest waits for the next read.
void PeerWorker::onReadable(QTcpSocket *socket)
{
    QByteArray &buf = _buffers[socket];
    buf += socket->readAll();
    for (;;) {
        const int headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        PeerRequest req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        const QByteArray target = first.value(1);
        const int q = target.indexOf('?');
        req.path = q < 0 ? target : target.left(q);
        req.query = q < 0 ? QByteArray() : target.mid(q + 1);
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            req.headers.append({ name, value });
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 counts the two line breaks that end the headers. With headerEnd at 40 and a
        // Content-Length of 10, 54 bytes are needed. Without that header the length stays 0.
        if (buf.size() < headerEnd + 4 + length)
            return;
        req.body = buf.mid(headerEnd + 4, length);
        buf.remove(0, headerEnd + 4 + length);
        answer(socket, req);
    }
}

void PeerWorker::answer(QTcpSocket *socket, const PeerRequest &req)
{
    PeerResponse resp;
    PeerFault fault = PeerFault::None;
    int delayMs = 0;
    // The handler has already run when a fault is applied below, so a dropped, silent or replaced
    // answer still leaves its effects, as when a server fails after doing the work.
    _owner->serve(req, &resp, &fault, &delayMs);

    if (fault == PeerFault::DropRequest) {
        socket->abort();
        return;
    }
    if (fault == PeerFault::Silent)
        return;
    if (fault == PeerFault::Http500)
        resp = PeerResponse::text("internal error", 500);
    if (fault == PeerFault::NotJson)
        resp = PeerResponse::text("<html>not json</html>", 200);

    QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + " X\r\n";
    out += "Content-Type: " + resp.contentType + "\r\n";
    for (const auto &h : resp.headers)
        out += h.first + ": " + h.second + "\r\n";
    QPointer<QTcpSocket> guard(socket);
    if (fault == PeerFault::Endless) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(out);
        const QByteArray chunk
            = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
        auto *timer = new QTimer(socket);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        connect(timer, &QTimer::timeout, socket, [guard, timer, chunk, started] {
            // The time limit only stops the writing: no closing chunk is sent and the socket is
            // left open.
            if (!guard || started->elapsed() > StandInServer::kMaxDelayMs) {
                timer->stop();
                return;
            }
            // Only as fast as the client reads.
            if (guard->bytesToWrite() < 4 * chunk.size())
                guard->write(chunk);
        });
        timer->start(1);
        return;
    }
    // Announces the full size even when a fault sends less, so the client can tell that the reply
    // was cut short.
    out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (fault == PeerFault::Trickle) {
        socket->write(out);
        auto left = std::make_shared<QByteArray>(resp.body);
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [guard, timer, left] {
            if (!guard || left->isEmpty()) {
                timer->stop();
                return;
            }
            guard->write(left->left(1));
            left->remove(0, 1);
        });
        // At least 1 ms, since Trickle can be set without a delay. A body of 100 bytes at 50 ms
        // takes about 5 seconds.
        timer->start(std::clamp(delayMs, 1, StandInServer::kMaxDelayMs));
        return;
    }
    if (fault == PeerFault::ResetMidReply) {
        // A body of 9 bytes announces 9 and sends 4. The flush comes before abort() because
        // abort() discards what is still in the write buffer.
        out += resp.body.left(resp.body.size() / 2);
        socket->write(out);
        socket->flush();
        socket->abort();
        return;
    }
    out += resp.body;
    if (delayMs > 0) {
        // The worker is the context, so the shot fires even when the socket has gone; the guard is
        // null then. The timer leaves the thread free for other connections.
        QTimer::singleShot(std::min(delayMs, StandInServer::kMaxDelayMs), this, [guard, out] {
            if (guard)
                guard->write(out);
        });
    } else {
        socket->write(out);
    }
}

// ---- server -----------------------------------------------------------

StandInServer::StandInServer() = default;

StandInServer::~StandInServer()
{
    stop();
}

bool StandInServer::start()
{
    return listenOn(0);
}

// Needs an earlier stop(), which saves the port; before that _lastPort is 0 and the result is
// false.
bool StandInServer::restart()
{
    return _lastPort != 0 && listenOn(_lastPort);
}

bool StandInServer::listenOn(quint16 wanted)
{
    if (_worker)
        return true;
    _thread.setObjectName(QStringLiteral("stand-in peer"));
    _thread.start();
    _worker = new PeerWorker(this);
    _worker->moveToThread(&_thread);
    quint16 port = 0;
    // Blocks until listen() has returned on the worker's thread, so port can be captured by
    // reference and is set when it is read.
    QMetaObject::invokeMethod(
        _worker, [&] { port = _worker->listen(wanted); }, Qt::BlockingQueuedConnection);
    _port = port;
    return _port != 0;
}

// The worker closes its sockets and is deleted on its own thread while the event loop still runs;
// then the thread ends. Routes, faults and the log are kept for restart(). A handler must not call
// this, as it would wait for its own thread.
void StandInServer::stop()
{
    if (!_worker)
        return;
    QMetaObject::invokeMethod(
        _worker,
        [this] {
            _worker->shutdown();
            delete _worker;
        },
        Qt::BlockingQueuedConnection);
    _worker = nullptr;
    _thread.quit();
    _thread.wait();
    _lastPort = _port;
    _port = 0;
}

QString StandInServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

void StandInServer::route(const QByteArray &path, Handler handler)
{
    QMutexLocker lock(&_mutex);
    _routes[path] = std::move(handler);
}

void StandInServer::routePrefix(const QByteArray &prefix, Handler handler)
{
    QMutexLocker lock(&_mutex);
    _prefixRoutes[prefix] = std::move(handler);
}

void StandInServer::setFault(const QByteArray &path, PeerFault fault, int times, int delayMs)
{
    QMutexLocker lock(&_mutex);
    // Replaces an earlier rule for the path. With times at 2 the rule applies to two requests and
    // then no more; 0 leaves it without effect.
    _faults[path] = FaultRule { fault, times, std::clamp(delayMs, 0, kMaxDelayMs) };
}

void StandInServer::setControlExtension(ControlHandler handler)
{
    QMutexLocker lock(&_mutex);
    _controlExtension = std::move(handler);
}

void StandInServer::clearFaults()
{
    QMutexLocker lock(&_mutex);
    _faults.clear();
}

QList<PeerRequest> StandInServer::requests() const
{
    QMutexLocker lock(&_mutex);
    return _log;
}

QList<PeerRequest> StandInServer::requestsTo(const QByteArray &path) const
{
    QMutexLocker lock(&_mutex);
    QList<PeerRequest> out;
    for (const auto &r : _log)
        if (r.path == path)
            out << r;
    return out;
}

void StandInServer::clearLog()
{
    QMutexLocker lock(&_mutex);
    _log.clear();
}

void StandInServer::serve(const PeerRequest &request, PeerResponse *response, PeerFault *fault, int *delayMs)
{
    // Control commands skip the log and the faults, so a fault on "*" can't block the command that
    // clears it.
    if (request.path.startsWith("/__control/")) {
        *response = control(request);
        return;
    }
    // The handler is copied under the lock and called after its release, so it may itself call
    // setFault() or requests(), which take the same lock.
    Handler handler;
    {
        QMutexLocker lock(&_mutex);
        // Logged before a fault is chosen, so requests that are dropped or left unanswered show up
        // as well.
        _log.append(request);
        // The path's own rule goes before "*". When it is used up or set to None the search goes
        // on, so None on one path gives no exemption from a general fault.
        for (const QByteArray &key : { request.path, QByteArray("*") }) {
            auto it = _faults.find(key);
            if (it == _faults.end() || it->second.fault == PeerFault::None || it->second.times == 0)
                continue;
            *fault = it->second.fault;
            *delayMs = it->second.fault == PeerFault::Delay || it->second.fault == PeerFault::Trickle
                ? it->second.delayMs
                : 0;
            if (it->second.times > 0)
                --it->second.times;
            break;
        }
        auto r = _routes.find(request.path);
        if (r != _routes.end()) {
            handler = r->second;
        } else {
            // Starting at -1 lets an empty prefix match too. For "/a/b/c", the prefix "/a/b/" with
            // 5 characters beats "/a/" with 3.
            qsizetype best = -1;
            for (const auto &[prefix, h] : _prefixRoutes)
                if (request.path.startsWith(prefix) && prefix.size() > best) {
                    best = prefix.size();
                    handler = h;
                }
        }
    }
    *response = handler ? handler(request) : PeerResponse::text("no such route", 404);
}

// Runs without the lock, because the methods it calls take it themselves. A fault command whose
// body is no JSON object falls through to the extension and, without an answer there, to the 404.
PeerResponse StandInServer::control(const PeerRequest &request)
{
    const Json body = parseJsonOrDiscarded(request.body);
    if (request.path == "/__control/fault" && body.is_object()) {
        static const std::map<std::string, PeerFault> names
            = { { "none", PeerFault::None }, { "http500", PeerFault::Http500 }, { "delay", PeerFault::Delay },
                  { "not_json", PeerFault::NotJson }, { "reset", PeerFault::ResetMidReply },
                  { "drop", PeerFault::DropRequest }, { "trickle", PeerFault::Trickle },
                  { "endless", PeerFault::Endless }, { "silent", PeerFault::Silent } };
        const auto it = names.find(body.value("fault", std::string("none")));
        if (it == names.end())
            return PeerResponse::json({ { "ok", false }, { "error", "unknown fault" } }, 400);
        setFault(QByteArray::fromStdString(body.value("path", std::string("*"))), it->second,
            body.value("times", -1), body.value("delay_ms", 0));
        return PeerResponse::json({ { "ok", true } });
    }
    if (request.path == "/__control/reset") {
        // Routes and the control extension stay in place.
        clearFaults();
        clearLog();
        return PeerResponse::json({ { "ok", true } });
    }
    if (request.path == "/__control/log") {
        Json list = Json::array();
        for (const PeerRequest &r : requests()) {
            Json headers = Json::array();
            for (const auto &h : r.headers)
                headers.push_back({ h.first.toStdString(), h.second.toStdString() });
            list.push_back({ { "method", r.method.toStdString() }, { "path", r.path.toStdString() },
                { "headers", headers }, { "body", r.body.toStdString() } });
        }
        return PeerResponse::json(list);
    }
    ControlHandler extension;
    {
        QMutexLocker lock(&_mutex);
        extension = _controlExtension;
    }
    if (extension)
        if (std::optional<PeerResponse> answer = extension(request))
            return *answer;
    return PeerResponse::json({ { "ok", false }, { "error", "unknown control" } }, 404);
}
