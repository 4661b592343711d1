#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"

// The client installation: configuration report, feedback mode, activity.
class ClientAPI {
public:
    // version: the configuration version held, -1 for none. The caller
    // reads the result's `json`.
    QCoro::Task<APIResult<EmptyValue>> init(QString uid, qint64 version, bool newInstall) const;
    QCoro::Task<APIResult<QString>> checkFeedback2(QString uid) const;
    // Never shows a toast and never signs out.
    QCoro::Task<APIResult<Json>> homeActivity(QString uid) const;
};

// The kinds of upload a token is asked for ("dt").
enum class UploadFileType { BillImage = 1, UserAvatar = 2, ImportFile = 3 };

class CommonAPI {
public:
    QCoro::Task<APIResult<QString>> getUploadToken(QString uid, UploadFileType kind) const;
};
