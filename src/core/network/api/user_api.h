#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"

// The user's profile and server-side configuration.
class UserAPI {
public:
    // configs: the changed entries, such as {"tagon": 1} or {"weekstart": "sun"}.
    QCoro::Task<APIResult<EmptyValue>> updateConfig(QString uid, Json configs) const;
    // profile: "name" and/or "avatar".
    QCoro::Task<APIResult<EmptyValue>> updateInfo(QString uid, Json profile) const;
};
