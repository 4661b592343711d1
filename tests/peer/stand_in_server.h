#pragma once

#include "common/json/json.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>

#include <functional>
#include <map>
#include <optional>

// One HTTP request as the stand-in peer received it, headers in arrival order.
struct PeerRequest {
    QByteArray method;
    QByteArray path;
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // First header of that name, case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerNames() const;
    // The form fields of an urlencoded body, decoded, in order.
    QList<QPair<QString, QString>> formFields() const;
    // The first value of a form field, or a null QString.
    QString formField(const QString &name) const;

    // The parts of a multipart/form-data body, in order.
    struct Part {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray body;
    };
    QList<Part> multipartParts() const;
};

struct PeerResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static PeerResponse json(const Json &value, int status = 200);
    static PeerResponse text(const QByteArray &body, int status = 200);
};

// Faults the peer can be told to produce on purpose.
enum class PeerFault {
    None,
    Http500, // answer 500 with a short text body
    Delay, // answer normally after delayMs
    NotJson, // answer 200 with a body that is not JSON
    ResetMidReply, // send half of the answer, then reset the connection
    DropRequest, // close the connection without answering
    Trickle, // the headers, then the body one byte every delayMs
    Endless, // a chunked body that never ends (bounded by kMaxDelayMs)
    Silent, // read the request and never answer
};

class PeerWorker;

// A local stand-in of a server this application talks to: HTTP/1.1 on
// 127.0.0.1 with an ephemeral port, served from its own thread. Tests add
// routes, read the request log and inject faults, directly or through the
// control endpoint under "/__control/". Every delay is bounded.
class StandInServer {
public:
    using Handler = std::function<PeerResponse(const PeerRequest &)>;
    static constexpr int kMaxDelayMs = 30000;

    StandInServer();
    ~StandInServer();
    StandInServer(const StandInServer &) = delete;
    StandInServer &operator=(const StandInServer &) = delete;

    bool start();
    void stop();
    // Listens again on the port it had before stop(): clients that kept its
    // address find it back, as after a server's outage.
    bool restart();
    quint16 port() const { return _port; }
    QString baseUrl() const;

    // Handles every method on that exact path. Handlers run on the peer's
    // thread; state they share with the test must be guarded.
    void route(const QByteArray &path, Handler handler);
    // Handles every path that starts with `prefix` and has no exact route;
    // the longest matching prefix wins.
    void routePrefix(const QByteArray &prefix, Handler handler);

    // Applies to requests on `path` ("*" for every path); `times` < 0 means
    // until cleared.
    void setFault(const QByteArray &path, PeerFault fault, int times = -1, int delayMs = 0);
    void clearFaults();

    // Extra control commands under "/__control/" for servers built on this
    // one; answers none for a command it does not know.
    using ControlHandler = std::function<std::optional<PeerResponse>(const PeerRequest &)>;
    void setControlExtension(ControlHandler handler);

    QList<PeerRequest> requests() const;
    QList<PeerRequest> requestsTo(const QByteArray &path) const;
    void clearLog();

    // Called by the worker thread.
    void serve(const PeerRequest &request, PeerResponse *response, PeerFault *fault, int *delayMs);

private:
    bool listenOn(quint16 port);
    struct FaultRule {
        PeerFault fault = PeerFault::None;
        int times = -1;
        int delayMs = 0;
    };
    PeerResponse control(const PeerRequest &request);

    mutable QMutex _mutex;
    std::map<QByteArray, Handler> _routes;
    std::map<QByteArray, Handler> _prefixRoutes;
    ControlHandler _controlExtension;
    std::map<QByteArray, FaultRule> _faults;
    QList<PeerRequest> _log;
    QThread _thread;
    PeerWorker *_worker = nullptr;
    quint16 _port = 0;
    quint16 _lastPort = 0;
};
