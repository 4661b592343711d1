#include "core/network/request_scope.h"

#include <QNetworkReply>

namespace {
const char *const kAbortedMark = "dovane_aborted_by_scope";

// Requests are posted on the UI thread only.
std::shared_ptr<RequestScope::State> &currentState()
{
    static std::shared_ptr<RequestScope::State> state;
    return state;
}
} // namespace

RequestScope::RequestScope()
    : _state(std::make_shared<State>())
{
}

RequestScope::~RequestScope()
{
    // Aborting finishes a reply at once, and its request code runs inside
    // abort(): work on a copy, and mark each reply before it ends.
    _state->closed = true;
    const QList<QPointer<QNetworkReply>> open = std::exchange(_state->replies, {});
    for (const QPointer<QNetworkReply> &reply : open) {
        if (!reply || reply->isFinished())
            continue;
        reply->setProperty(kAbortedMark, true);
        reply->abort();
    }
}

std::shared_ptr<RequestScope::State> RequestScope::current()
{
    return currentState();
}

RequestScope::Current::Current(std::shared_ptr<State> state)
    : _previous(std::exchange(currentState(), std::move(state)))
{
}

RequestScope::Current::~Current()
{
    currentState() = std::move(_previous);
}

void RequestScope::State::track(QNetworkReply *reply)
{
    if (closed) {
        reply->setProperty(kAbortedMark, true);
        reply->abort();
        return;
    }
    replies.removeAll(nullptr);
    replies.append(reply);
}

bool RequestScope::abortedByScope(const QNetworkReply *reply)
{
    return reply && reply->property(kAbortedMark).toBool();
}
