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
