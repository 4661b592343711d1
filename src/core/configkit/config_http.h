#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// One GET of a file on the maker's configuration host, as the remote
// configuration and the other-apps list fetch it: the application's
// user-agent header and 8-second time-outs.
class ConfigHttp {
public:
    // The body of a 200 answer; none for any other status or a failure.
    static QCoro::Task<std::optional<QByteArray>> get(QString url);
    // The HTTP client's own user-agent, then the build's identity.
    static QString userAgent();

    static constexpr int kTimeoutMs = 8000;
    // Tests shorten the time-out.
    static void setTimeoutMsForTest(int ms);
};
