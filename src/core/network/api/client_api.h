#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The client installation: configuration report, feedback mode, activity.
class ClientAPI {
public:
    // version: the configuration version held, -1 for none. The caller
    // reads the result's `json`.
    QCoro::Task<APIResult<EmptyValue>> init(QString uid, qint64 version, bool newInstall) const;
    QCoro::Task<APIResult<QString>> checkFeedback2(QString uid) const;
    // Never shows a toast and never signs out.
    QCoro::Task<APIResult<HomeActivity>> homeActivity(QString uid) const;
};
