#pragma once

#include "peer/stand_in_server.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// A stand-in that passes every request on to another server (our own
// dovane-server, for one) and relays its answer. The stand-in's faults then
// act on the wire in front of that server: an Http500, a reset or a dropped
// connection loses an answer the server has already acted on, a delay holds
// one past the client's time-out.
class ForwardingPeer {
public:
    ForwardingPeer(StandInServer &front, QString upstream);
    ~ForwardingPeer();
    ForwardingPeer(const ForwardingPeer &) = delete;
    ForwardingPeer &operator=(const ForwardingPeer &) = delete;

    // Told (on the peer's thread) the number of pull pages answered so far,
    // after the server answered each and before the answer goes out.
    void setAfterPullPage(std::function<void(int pages)> hook);
    // Told (on the peer's thread) every request and the server's answer to
    // it, before the wire's faults act on the answer.
    using Exchange = std::function<void(const PeerRequest &, const PeerResponse &)>;
    void setObserver(Exchange observer);

private:
    PeerResponse forward(const PeerRequest &request);

    StandInServer &_front;
    QString _upstream;
    std::shared_ptr<std::function<void(int)>> _afterPullPage;
    std::shared_ptr<Exchange> _observer;
    QMutex _mutex;
    std::atomic<int> _pullPages { 0 };
};
