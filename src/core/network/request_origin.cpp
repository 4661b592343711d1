/*
 * Holds the process-wide state behind request origin and network status: two depth counters moved
 * by scope objects, and one shared status object.
 */
#include "core/network/request_origin.h"

namespace {
// Requests are posted on the UI thread only.
int &backgroundDepth()
{
    static int depth = 0;
    return depth;
}

int &saidInPageDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace

BackgroundRequests::BackgroundRequests()
{
    // Counting lets scopes nest: with two open, closing the inner one leaves 1 and active() stays
    // true.
    ++backgroundDepth();
}

BackgroundRequests::~BackgroundRequests()
{
    --backgroundDepth();
}

bool BackgroundRequests::active()
{
    return backgroundDepth() > 0;
}

UnreachableSaidInPage::UnreachableSaidInPage()
{
    ++saidInPageDepth();
}

UnreachableSaidInPage::~UnreachableSaidInPage()
{
    --saidInPageDepth();
}

bool UnreachableSaidInPage::active()
{
    return saidInPageDepth() > 0;
}

NetworkStatus &NetworkStatus::instance()
{
    static NetworkStatus status;
    return status;
}

void NetworkStatus::setOffline(bool offline)
{
    // Repeated reports of the same state emit nothing. The field is set before the signal, so a
    // directly connected slot already reads the new value.
    if (offline == _offline)
        return;
    _offline = offline;
    emit changed(offline);
}
