/*
 * Stands in for an analytics endpoint: a request must pass the method, credential and shape
 * checks, in that order, before it reaches the queued answers or the event list. A mutex guards
 * both, since tests use them while the server handles requests.
 */
#include "peer/analytics_peer.h"

#include <QMutexLocker>

AnalyticsPeer::AnalyticsPeer(StandInServer &server, QByteArray clientId, QByteArray clientSecret)
    : _clientId(std::move(clientId))
    , _clientSecret(std::move(clientSecret))
{
    server.route("/api/track", [this](const PeerRequest &r) { return handle(r); });
}

void AnalyticsPeer::queueAnswer(int status, QByteArray body)
{
    QMutexLocker lock(&_mutex);
    _answers.enqueue({ status, std::move(body) });
}

QList<Json> AnalyticsPeer::events() const
{
    QMutexLocker lock(&_mutex);
    return _events;
}

PeerResponse AnalyticsPeer::handle(const PeerRequest &request)
{
    if (request.method != "POST")
        return PeerResponse::text("method not allowed", 405);
    if (request.header("openpanel-client-id") != _clientId
        || request.header("openpanel-client-secret") != _clientSecret)
        return PeerResponse::json({ { "error", "unauthorized" } }, 401);
    const Json event = parseJsonOrDiscarded(request.body);
    if (!event.is_object() || !event.contains("type") || !event.contains("payload"))
        return PeerResponse::json({ { "error", "bad event" } }, 400);
    QMutexLocker lock(&_mutex);
    // Rejected requests return earlier, so they do not use up a queued answer.
    if (!_answers.isEmpty()) {
        const Answer a = _answers.dequeue();
        PeerResponse r = PeerResponse::text(a.body, a.status);
        r.contentType = "application/json";
        // Only 200 and 202 store the event. With 500 queued, a first try is answered but not kept,
        // and a resend is stored once.
        if (a.status == 200 || a.status == 202)
            _events.append(event);
        return r;
    }
    _events.append(event);
    return PeerResponse::json({ { "ok", true } }, 202);
}
