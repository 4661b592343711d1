#pragma once

#include "peer/stand_in_server.h"

#include <QMutex>
#include <QQueue>

// The feedback service's side on a StandInServer: checks the API key and
// recomputes each request's signature with its own secret, answers in the
// "code"/"message"/"data" envelope and keeps uploaded files. Tests queue
// raw answers to make it fail in specific ways.
class FeedbackPeer {
public:
    FeedbackPeer(StandInServer &server, QByteArray apiKey, QByteArray apiSecret);

    struct Upload {
        QString fileName;
        QByteArray bytes;
    };
    QList<Upload> uploads() const;
    // The next request gets this status and body instead of the normal answer.
    void queueRaw(int status, QByteArray body, QByteArray contentType = "application/json");
    // Data answered by GET "/api/v2/feedbacks" and ".../my".
    void setFeedbackList(Json list);

private:
    PeerResponse handle(const PeerRequest &r);
    bool signatureOk(const PeerRequest &r) const;

    QByteArray _apiKey;
    QByteArray _apiSecret;
    mutable QMutex _mutex;
    QList<Upload> _uploads;
    QQueue<PeerResponse> _raw;
    Json _list = Json::array();
    int _nextId = 1;
};
