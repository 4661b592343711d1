#pragma once

#include <QNetworkReply>

#include <memory>

// A coroutine awaiting a reply resumes inside the reply's own finished signal,
// so the reply is released through the event loop, never deleted under the
// code that is still emitting.
struct ReplyLaterDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyLaterDeleter>;

// A manager owns its replies: deleting it at once would delete the reply under
// its own signal too, so a manager made for one request goes the same way.
struct LaterDeleter {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
