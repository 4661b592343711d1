#pragma once

#include "peer/stand_in_server.h"

#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QSet>

#include <vector>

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
    // Data answered by GET "/api/v2/feedbacks" and ".../my". Without it the
    // peer serves its own forum: created items, paged by "page"/"size",
    // searched by "keyword" in the content, "my" by the caller's user id.
    void setFeedbackList(Json list);
    // Adds an item to the forum as if somebody had posted it.
    void addForumItem(Json feedback);
    // Items created from now on wait for review: listed as the author's own
    // but not in the public list (the peer publishes at once by default).
    void setReviewsFirst(bool reviews);
    // Comment floors answered for a feedback item, as the service pages them.
    void setCommentFloors(const QString &feedbackId, Json floorPages);
    void setProjectConfig(Json config);
    void setFaq(Json faqListData);
    QList<Json> createdComments() const;
    int requestCount(const QByteArray &path) const;

private:
    PeerResponse handle(const PeerRequest &r);
    bool signatureOk(const PeerRequest &r) const;

    QByteArray _apiKey;
    QByteArray _apiSecret;
    mutable QMutex _mutex;
    QList<Upload> _uploads;
    QQueue<PeerResponse> _raw;
    Json _list = Json::array();
    bool _useList = false;
    std::vector<Json> _forum; // newest first
    bool _reviewsFirst = false;
    QSet<QString> _inReview; // ids of created items not public yet
    QHash<QString, Json> _floors;
    QList<Json> _comments;
    Json _projectConfig = Json::object();
    Json _faq = Json { { "version", "0" }, { "items", Json::array() } };
    QHash<QByteArray, int> _counts;
    int _nextId = 1;
};
