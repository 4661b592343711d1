/*
 * Takes the front server's root route, repeats each request to the upstream over HTTP and returns
 * its answer. The observer runs first, then the pull hook, then the answer goes back. forward()
 * copies each callback's shared pointer under the mutex and calls it unlocked, so a callback can
 * replace itself without a deadlock and stays alive while it runs.
 */
#include "peer/forwarding_peer.h"

#include <QMutexLocker>

#include <httplib.h>

ForwardingPeer::ForwardingPeer(StandInServer &front, QString upstream)
    : _front(front)
    , _upstream(std::move(upstream))
{
    _front.routePrefix("/", [this](const PeerRequest &r) { return forward(r); });
}

ForwardingPeer::~ForwardingPeer()
{
    // The registered lambda captures this, so it is replaced before the members go away.
    _front.routePrefix("/", {});
}

void ForwardingPeer::setAfterPullPage(std::function<void(int pages)> hook)
{
    QMutexLocker lock(&_mutex);
    // The count restarts with the hook, so its first page is number 1.
    _pullPages = 0;
    _afterPullPage = hook ? std::make_shared<std::function<void(int)>>(std::move(hook)) : nullptr;
}

void ForwardingPeer::setObserver(Exchange observer)
{
    QMutexLocker lock(&_mutex);
    _observer = observer ? std::make_shared<Exchange>(std::move(observer)) : nullptr;
}

PeerResponse ForwardingPeer::forward(const PeerRequest &request)
{
    httplib::Client upstream(_upstream.toStdString());
    upstream.set_read_timeout(60, 0);
    httplib::Headers headers;
    std::string contentType;
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        // Host, length and connection headers describe the client's own hop, and httplib writes
        // new ones for the upstream. The content type travels as an argument of Post instead.
        if (lower == "content-type")
            contentType = value.toStdString();
        else if (lower != "host" && lower != "content-length" && lower != "connection")
            headers.emplace(name.toStdString(), value.toStdString());
    }
    std::string target = request.path.toStdString();
    if (!request.query.isEmpty())
        target += "?" + request.query.toStdString();
    const httplib::Result res = request.method == "GET"
        ? upstream.Get(target, headers)
        : upstream.Post(target, headers, request.body.toStdString(), contentType);
    // Without an upstream answer, neither the observer nor the hook is called.
    if (!res)
        return PeerResponse::text("upstream unreachable", 502);
    PeerResponse out;
    out.status = res->status;
    out.body = QByteArray::fromStdString(res->body);
    out.contentType = QByteArray::fromStdString(res->get_header_value("Content-Type"));
    std::shared_ptr<Exchange> observer;
    {
        QMutexLocker lock(&_mutex);
        observer = _observer;
    }
    if (observer)
        (*observer)(request, out);
    if (request.path == "/syncv2/pull") {
        std::shared_ptr<std::function<void(int)>> hook;
        {
            QMutexLocker lock(&_mutex);
            hook = _afterPullPage;
        }
        const int pages = ++_pullPages;
        if (hook)
            (*hook)(pages);
    }
    return out;
}
