#pragma once

#include "core/methodchannel/native_runner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The runner of this desktop. Incoming calls arrive on a private per-user
// local channel owned by the single running instance: a second launch hands
// its shortcut or link over that channel and exits. Connections from another
// user are refused. Outgoing calls this desktop cannot honour get the
// not-implemented answer.
//
// Wire: one compact JSON object per line. Request {"id", "method",
// "arguments"}; reply {"id", "result"} or {"id", "error": {"code", "message"}},
// code "notImplemented" when no handler knows the method. A reply comes only
// once the handler has run, also for calls that arrive during start-up. A
// request with "receipt": true is first acknowledged with {"id", "received":
// true}, which a launch handing over its arguments waits for instead.
class DesktopNativeRunner : public QObject, public NativeRunner {
    Q_OBJECT
public:
    struct Reply {
        QVariant result;
        QString errorCode;
        QString errorMessage;
        bool isError() const { return !errorCode.isEmpty(); }
    };

    explicit DesktopNativeRunner(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~DesktopNativeRunner() override;

    // Per user and per data directory; on Unix a socket path inside the
    // user's private runtime directory, or else inside a 0700 folder of
    // our own under the data directory (empty when neither can be had).
    static QString defaultServerName();
    // The same for a given data directory and runtime directory.
    static QString serverNameFor(const QString &dataDir, const QString &runtimeDir);

    // Becomes the running instance. False when another instance already
    // answers on the channel (this launch should hand off and exit).
    bool listen();
    bool isListening() const;
    QString serverName() const { return _serverName; }

    void setMethodCallHandler(MethodCallHandler handler) override;
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments) override;

    // Calls that arrive before a handler is installed (this launch's own
    // arguments, or hand-offs during start-up) wait for it.
    void queueIncoming(MethodCall call);
    qsizetype waitingCalls() const { return _pending.size(); }

    // Browser opener used by "playVideo"; tests replace it.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { _urlOpener = std::move(opener); }

    // "--shortcut=<id>" (or "--shortcut <id>"), http/https links and the
    // app's own "dvgoto" links (the desktop entry registers the scheme).
    static QList<MethodCall> callsFromArguments(const QStringList &arguments);

    // Sends calls to the running instance and collects its replies; none
    // when no instance of this user answers in time.
    static QCoro::Task<std::optional<QList<Reply>>> sendCalls(
        QString serverName, QList<MethodCall> calls, int timeoutMs = 5000);
    // True once the running instance of this user has taken every call, even
    // while it is still starting and has not handled them yet.
    static QCoro::Task<bool> handOff(QString serverName, QList<MethodCall> calls, int timeoutMs = 5000);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    QCoro::Task<> serveCall(QPointer<QLocalSocket> socket, Json id, MethodCall call);
    static bool peerIsSameUser(QLocalSocket *socket);
    static QCoro::Task<std::optional<QList<Reply>>> exchange(
        QString serverName, QList<MethodCall> calls, int timeoutMs, bool receiptsOnly);

    QString _serverName;
    QLocalServer *_server = nullptr;
    MethodCallHandler _handler;
    // Calls that came before the handler, with the connection that waits
    // for each one's answer (none for this launch's own arguments).
    struct PendingCall {
        QPointer<QLocalSocket> socket;
        Json id;
        MethodCall call;
    };
    QList<PendingCall> _pending;
    std::function<bool(const QUrl &)> _urlOpener;
};
