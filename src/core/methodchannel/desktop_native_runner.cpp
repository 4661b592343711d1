/*
 * Serves the native method channel on the desktop over a local socket, one JSON message per line.
 * Incoming lines become calls in onReadyRead(), and serveCall() runs the installed handler and
 * writes the answer under the caller's id; calls that come before a handler is set wait in
 * _pending. The static half is the sending side: it turns command-line arguments into calls and
 * exchanges them with an instance already running. Calls the app itself makes to the platform go
 * through invokeMethod() and do not touch the socket.
 */
#include "core/methodchannel/desktop_native_runner.h"

#include "generated/l10n/s.h"

#include "core/async/fire_and_forget.h"
#include "core/config/app_paths.h"
#include "core/methodchannel/native_method_channel.h"

#include <QCoro/QCoroLocalSocket>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {
// 1,048,576 bytes, the limit for one message line.
constexpr qint64 kMaxLine = 1 << 20;

QByteArray line(const Json &message)
{
    // The newline ends the message; both sides wait for canReadLine() before they parse.
    return dumpJson(message) + '\n';
}

#ifdef Q_OS_UNIX
// Together the mode bits 0077: a folder with mode 0700 has none of them, one with 0750 has two and
// is refused.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A folder nobody but this user can enter or write to.
bool isPrivateDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    // isDir(), ownerId() and permissions() describe the target of a link, so a link has to be
    // ruled out by its own test.
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.ownerId() == uint(geteuid())
        && !(info.permissions() & kOthers);
}

// The data folder's own socket folder, made (or narrowed) to this user only.
QString ownSocketDir(const QString &dataDir)
{
    const QString dir = QDir(dataDir).filePath(QStringLiteral("ipc"));
    const QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Made 0700 from the start, so nobody can slip a socket in before it is narrowed.
    if (!QFileInfo::exists(dir) && !QFileInfo(dir).isSymLink() && QDir().mkpath(dataDir))
        QDir(dataDir).mkdir(QStringLiteral("ipc"), ownerOnly);
    // Looked up afresh, now that the folder may just have been made. Permissions are changed only
    // on a real folder owned by this user, because changing them through a link would alter its
    // target.
    const QFileInfo info(dir);
    if (info.isDir() && !info.isSymLink() && info.ownerId() == uint(geteuid()))
        QFile::setPermissions(dir, ownerOnly);
    // Checked again instead of relying on the calls above: if making or narrowing the folder
    // failed, the answer is empty and no socket is placed there.
    return isPrivateDir(dir) ? dir : QString();
}
#endif

Json errorReply(const Json &id, const QString &code, const QString &message)
{
    // The id is sent back as it came, so the sender can match the error to its call. It is null
    // when the request carried none.
    return Json { { "id", id },
        { "error", Json { { "code", toStd(code) }, { "message", toStd(message) } } } };
}
} // namespace

DesktopNativeRunner::DesktopNativeRunner(QString serverName, QObject *parent)
    : QObject(parent)
    , _serverName(std::move(serverName))
    , _urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

DesktopNativeRunner::~DesktopNativeRunner() = default;

QString DesktopNativeRunner::defaultServerName()
{
#ifdef Q_OS_UNIX
    return serverNameFor(
        AppPaths::dataDir(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
#else
    return serverNameFor(AppPaths::dataDir(), QString());
#endif
}

QString DesktopNativeRunner::serverNameFor(const QString &dataDir, const QString &runtimeDir)
{
    // Instances that share a data folder get the same name, and different folders get different
    // ones. cleanPath() makes "/a/b/" and "/a//b" hash alike. The digest is cut to 16 hexadecimal
    // digits, which also helps to keep the path within the short limit on Unix socket addresses.
    const QByteArray tag
        = QCryptographicHash::hash(QDir::cleanPath(dataDir).toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(16);
#ifdef Q_OS_UNIX
    // Never a shared folder such as the temp folder, where another user
    // could listen first: the runtime folder when it is this user's alone,
    // else a folder of our own under the data folder.
    const QString dir = isPrivateDir(runtimeDir) ? runtimeDir : ownSocketDir(dataDir);
    // No private folder could be had. The empty name makes listen() answer false.
    if (dir.isEmpty())
        return QString();
    return QDir(dir).filePath(QStringLiteral("dovane-") + QString::fromLatin1(tag) + QStringLiteral(".sock"));
#else
    Q_UNUSED(runtimeDir);
    // There is no private folder to hold the name on this platform, so a hash of the user name
    // keeps users apart.
    const QByteArray user
        = QCryptographicHash::hash(qEnvironmentVariable("USERNAME").toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(12);
    return QStringLiteral("dovane-") + QString::fromLatin1(user) + QLatin1Char('-')
        + QString::fromLatin1(tag);
#endif
}

bool DesktopNativeRunner::isListening() const
{
    return _server && _server->isListening();
}

bool DesktopNativeRunner::listen()
{
    if (isListening())
        return true;
    if (_serverName.isEmpty())
        return false;
    // Made once and reused when listen() is called again after a failure; connecting a second time
    // would run onNewConnection() twice per signal.
    if (!_server) {
        _server = new QLocalServer(this);
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(_server, &QLocalServer::newConnection, this, &DesktopNativeRunner::onNewConnection);
    }
    // Ask first: with private access options the listen call replaces an
    // existing socket file, which would steal the channel of a running
    // instance.
    QLocalSocket probe;
    probe.connectToServer(_serverName);
    // An answer within 500 ms means another instance holds the channel. This one then leaves it
    // alone and answers false.
    if (probe.waitForConnected(500)) {
        probe.disconnectFromServer();
        return false;
    }
    if (_server->listen(_serverName))
        return true;
    // A stale socket file left by an instance that crashed.
    QLocalServer::removeServer(_serverName);
    // One retry, made only after the probe found nobody answering; its result is final.
    return _server->listen(_serverName);
}

void DesktopNativeRunner::setMethodCallHandler(MethodCallHandler handler)
{
    _handler = std::move(handler);
    // An empty handler just uninstalls the old one, and later calls queue up again.
    if (!_handler)
        return;
    // The list is emptied before the calls start, since serveCall() may append to _pending.
    // Looping over a separate list keeps the iteration valid, and a call put back is not started
    // twice here.
    const QList<PendingCall> pending = std::exchange(_pending, {});
    for (const PendingCall &p : pending)
        fireAndForget(serveCall(p.socket, p.id, p.call), "queued native call");
}

void DesktopNativeRunner::queueIncoming(MethodCall call)
{
    // A call from inside the process has no socket. serveCall() still runs the handler and then
    // drops the reply.
    if (_handler)
        fireAndForget(serveCall(nullptr, nullptr, std::move(call)), "native call");
    else
        _pending.append({ nullptr, Json(nullptr), std::move(call) });
}

QCoro::Task<QVariant> DesktopNativeRunner::invokeMethod(QString method, QVariant arguments)
{
    if (method == QLatin1String("playVideo")) {
        const QUrl url(arguments.toMap().value(QStringLiteral("url")).toString());
        const QString scheme = url.scheme().toLower();
        // Limited to web schemes because the opener hands the address to the desktop, which would
        // start other programs for schemes such as file. The exception reaches the caller when it
        // awaits the task.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            throw PlatformException(
                QStringLiteral("bad_url"), QStringLiteral("only web addresses can be played"));
        if (!_urlOpener(url))
            throw PlatformException(
                QStringLiteral("open_failed"), QStringLiteral("the browser did not start"));
        co_return QVariant();
    }
    // What this desktop has for the other calls the app makes: no phone
    // automation, widgets or notification permission. Each answer is one its
    // caller reads as "not here", so the caller shows its own message.
    if (method == QLatin1String("requestNotificationAuthorization"))
        co_return QVariant(qint64(0));
    if (method == QLatin1String("addDovaneAutoToShortcuts"))
        co_return QVariant(S::dovane_auto_how_add_unavailable());
    if (method == QLatin1String("updateVeskAutoBillLogFinalSnapshot")
        || method == QLatin1String("autoIsSupport") || method == QLatin1String("autoIsReady")
        || method == QLatin1String("autoStart") || method == QLatin1String("showAntiPeepGuide"))
        co_return QVariant(false);
    if (method == QLatin1String("sendSystemNotification") || method == QLatin1String("updateShortcutData")
        || method == QLatin1String("autoStop") || method == QLatin1String("refreshWidgetKit")
        || method == QLatin1String("showCommentDialog"))
        co_return QVariant();
    // An unknown method throws instead of answering an empty value, which is already the answer of
    // known calls such as autoStop.
    throw MissingPluginException(QStringLiteral("No implementation found for method ") + method
        + QStringLiteral(" on channel ") + QLatin1String(NativeMethodChannel::kName));
}

void DesktopNativeRunner::onNewConnection()
{
    // Takes whatever connections are waiting, since several may have queued up before this slot
    // runs.
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Deletes the socket once the peer leaves. The QPointer in serveCall() then reads null, so
        // a late answer is not written to it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data that arrived before readyRead was connected may raise no further signal, so it is
        // read right away.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

bool DesktopNativeRunner::peerIsSameUser(QLocalSocket *socket)
{
#ifdef Q_OS_LINUX
    // The kernel fills this with the identity of the process at the other end, so it does not
    // depend on anything the peer sends.
    struct ucred cred { };
    socklen_t len = sizeof(cred);
    // If the identity cannot be read, the peer is treated as another user.
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
#else
    // The channel itself is created for this user only.
    Q_UNUSED(socket);
    return true;
#endif
}

void DesktopNativeRunner::onReadyRead(QLocalSocket *socket)
{
    // One signal can bring several lines or part of one. An unfinished line stays in the socket's
    // buffer until more data arrives.
    while (socket->canReadLine()) {
        // The extra byte leaves room for the newline after a line of the full length.
        const QByteArray raw = socket->readLine(kMaxLine + 1);
        const Json message = parseJsonOrDiscarded(raw.trimmed());
        // Text that does not parse is no object, so it lands here too. The sender gets an error
        // and the loop goes on with the next line.
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
            socket->write(
                line(errorReply(message.is_object() && message.contains("id") ? message["id"] : Json(nullptr),
                    QStringLiteral("bad_request"), QStringLiteral("not a method call"))));
            continue;
        }
        MethodCall call { fromStd(message["method"].get<std::string>()),
            codecFromJson(message.value("arguments", Json(nullptr))) };
        const Json id = message.value("id", Json(nullptr));
        // Written before the call is served, so the sender hears of it even while the handler is
        // slow or not yet installed. The answer itself follows later under the same id.
        if (message.contains("receipt") && message["receipt"] == true)
            socket->write(line(Json { { "id", id }, { "received", true } }));
        fireAndForget(serveCall(socket, id, std::move(call)), "native call");
    }
    // Whatever is left has no newline yet. Past the limit the connection is dropped, or a line
    // without an end would keep filling the buffer.
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort();
}

QCoro::Task<> DesktopNativeRunner::serveCall(QPointer<QLocalSocket> socket, Json id, MethodCall call)
{
    // The handler may run for a long time, during which the runner or the socket can go away; both
    // are tested again before the reply is written.
    QPointer<DesktopNativeRunner> self = this;
    if (!_handler) {
        // Start-up has not installed the handler yet: the call waits for it,
        // and so does its answer (a caller that retries on an early answer
        // would save the same bill twice).
        _pending.append({ socket, id, std::move(call) });
        co_return;
    }
    Json reply;
    // A copy in the coroutine's frame, because setMethodCallHandler() may replace the member while
    // this call is still running.
    const MethodCallHandler handler = _handler;
    try {
        const QVariant result = co_await handler(call);
        reply = Json { { "id", id }, { "result", codecToJson(result) } };
    } catch (const MissingPluginException &e) {
        // A thrown error becomes a reply with the same id, as in the branches below, so the sender
        // need not wait for its timeout.
        reply = errorReply(id, QStringLiteral("notImplemented"), e.message);
    } catch (const PlatformException &e) {
        reply = errorReply(id, e.code, e.message);
    } catch (const std::exception &e) {
        reply = errorReply(id, QStringLiteral("error"), QString::fromUtf8(e.what()));
    }
    if (!self || !socket)
        co_return;
    socket->write(line(reply));
}

QList<MethodCall> DesktopNativeRunner::callsFromArguments(const QStringList &arguments)
{
    QList<MethodCall> calls;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg.startsWith(QLatin1String("--shortcut="))) {
            // The prefix "--shortcut=" is 11 characters long, so "--shortcut=add" yields "add".
            calls.append({ QStringLiteral("clickShortcut"), arg.mid(11) });
        } else if (arg == QLatin1String("--shortcut") && i + 1 < arguments.size()) {
            // Moves past the value so that it is not examined as a link of its own. A last
            // "--shortcut" without a value falls through to the link test, where it has no scheme
            // and is ignored.
            calls.append({ QStringLiteral("clickShortcut"), arguments[++i] });
        } else if (arg == QLatin1String("--server")) {
            ++i; // its address is where requests go, not a link to open
        } else {
            const QUrl url(arg);
            // Arguments without one of the three schemes, such as a program path or an unknown
            // option, are passed over without an error.
            const QString scheme = url.scheme().toLower();
            if (url.isValid()
                && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                    || scheme == QLatin1String("dvgoto")))
                calls.append({ QStringLiteral("handleDovaneURL"),
                    QVariantMap {
                        { QStringLiteral("url"), arg }, { QStringLiteral("fromApp"), QVariant() } } });
        }
    }
    return calls;
}

QCoro::Task<std::optional<QList<DesktopNativeRunner::Reply>>> DesktopNativeRunner::sendCalls(
    QString serverName, QList<MethodCall> calls, int timeoutMs)
{
    // The false asks for the handler's answers, so the wait lasts until the other instance has
    // finished the calls.
    return exchange(std::move(serverName), std::move(calls), timeoutMs, false);
}

QCoro::Task<std::optional<QList<DesktopNativeRunner::Reply>>> DesktopNativeRunner::exchange(
    QString serverName, QList<MethodCall> calls, int timeoutMs, bool receiptsOnly)
{
    QLocalSocket socket;
    const bool connected = co_await qCoro(socket).connectToServer(
        serverName, QIODevice::ReadWrite, std::chrono::milliseconds(timeoutMs));
    // The usual result when no other instance is running; the caller reads none as "nobody took
    // the calls".
    if (!connected)
        co_return std::nullopt;
    // Links and commands go only to an instance of this same user.
    if (!peerIsSameUser(&socket)) {
        socket.abort();
        co_return std::nullopt;
    }
    for (int i = 0; i < calls.size(); ++i) {
        // The id is the position in the list, so answers may come back in any order and still land
        // beside their call. An empty list sends nothing and ends as soon as the connection is
        // made.
        Json request { { "id", i }, { "method", toStd(calls[i].method) },
            { "arguments", codecToJson(calls[i].arguments) } };
        if (receiptsOnly)
            request["receipt"] = true;
        socket.write(line(request));
    }

    QList<Reply> replies(calls.size());
    QList<bool> seen(calls.size(), false);
    int remaining = int(calls.size());
    QByteArray buffer;
    while (remaining > 0) {
        while (!socket.canReadLine()) {
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
                co_return std::nullopt;
            // The timeout starts anew with each wait for data, so the whole exchange can last
            // longer than timeoutMs. If it runs out, the answers already received are discarded as
            // well.
            if (!co_await qCoro(socket).waitForReadyRead(std::chrono::milliseconds(timeoutMs)))
                co_return std::nullopt;
        }
        const Json message = parseJsonOrDiscarded(socket.readLine(kMaxLine).trimmed());
        if (!message.is_object() || !message.contains("id") || !message["id"].is_number_integer())
            continue;
        const qint64 id = message["id"].get<qint64>();
        // An id outside the list would index past its end, and a repeated one would lower the
        // count twice. In receipt mode the later result of an acknowledged call is a repeat of
        // this kind.
        if (id < 0 || id >= calls.size() || seen[id])
            continue;
        Reply &r = replies[id];
        if (message.contains("error") && message["error"].is_object()) {
            const Json &e = message["error"];
            // An error object without a code still leaves a non-empty errorCode, "error", so a
            // caller can recognise the failure.
            r.errorCode = fromStd(e.value("code", std::string("error")));
            r.errorMessage = fromStd(e.value("message", std::string()));
        } else if (message.contains("result")) {
            r.result = codecFromJson(message["result"]);
        } else if (!(receiptsOnly && message.contains("received") && message["received"] == true)) {
            continue; // a receipt nobody asked for is no answer
        }
        seen[id] = true;
        --remaining;
    }
    socket.disconnectFromServer();
    co_return replies;
}

QCoro::Task<bool> DesktopNativeRunner::handOff(QString serverName, QList<MethodCall> calls, int timeoutMs)
{
    // True means that the other instance acknowledged or answered the calls, not that they
    // succeeded: an error reply also counts as taken.
    const auto taken = co_await exchange(std::move(serverName), std::move(calls), timeoutMs, true);
    co_return taken.has_value();
}
