#pragma once

#include "peer/api_peer.h"

#include <QList>
#include <QMutex>

#include <map>

// The server's holiday calendar on an API stand-in: "repeat_task/holidays"
// takes "years" (decimal years joined by ",") and answers
// {"years": {"2025": {"2025-10-01": {"holiday": true}, ...}}} with the
// requested years it knows. Callers need not be signed in.
class HolidayPeer {
public:
    explicit HolidayPeer(ApiPeer &api);

    void put(int year, Json calendar);
    // The "years" field of every call, in order.
    QStringList requests() const;

private:
    mutable QMutex _mutex;
    std::map<int, Json> _years;
    QStringList _requests;
};
