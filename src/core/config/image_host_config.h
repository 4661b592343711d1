#pragma once

#include "bean/user_log.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// The user's region: mainland China (no mark) or overseas ("xp"). It
// decides which host set of ServerHostConfig is in force.
class ImageHostConfig {
public:
    static QString getLocationConfig();
    static bool isOverseas() { return !getLocationConfig().isEmpty(); }
    // Records the switch in the local user log; the next request goes to
    // the other host set.
    static QCoro::Task<> updateLocation(bool overseas);
    // The platform locale's country is not mainland China.
    static bool maybeOverseas();
    static QString getLocationName();

    // Where the switch-location log line is written (the user log table).
    using UserLogWriter = std::function<QCoro::Task<>(UserLog)>;
    static void setUserLogWriter(UserLogWriter writer);

    static constexpr const char *kMarkKey = "client_location_mark";
    static constexpr const char *kOverseasMark = "xp";

    // Forgets the cached mark, as a new process would (the writer stays).
    static void resetForTest();
};
