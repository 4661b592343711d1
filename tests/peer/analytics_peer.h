#pragma once

#include "peer/stand_in_server.h"

#include <QMutex>
#include <QQueue>

// The analytics endpoint's side of the track protocol on a StandInServer:
// checks the client id and secret, keeps every accepted event, and can be
// told which statuses and bodies to answer next.
class AnalyticsPeer {
public:
    AnalyticsPeer(StandInServer &server, QByteArray clientId, QByteArray clientSecret);

    // Answers queued in order; when none is queued, 202 with {"ok":true}.
    void queueAnswer(int status, QByteArray body = "{}");
    QList<Json> events() const;

private:
    struct Answer {
        int status;
        QByteArray body;
    };
    PeerResponse handle(const PeerRequest &request);

    QByteArray _clientId;
    QByteArray _clientSecret;
    mutable QMutex _mutex;
    QQueue<Answer> _answers;
    QList<Json> _events;
};
