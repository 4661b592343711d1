#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/sync_result_pull.h"

// The data pull, one page per request; the server drives the paging.
class SyncApi {
public:
    // lastTimes: the stored map as loaded at the start of the run; the
    // reply's `json` is the page object unread (see SyncResultPull::fromJson).
    QCoro::Task<APIResult<EmptyValue>> pull(
        QString uid, qint64 bookId, Json lastTimes, qint64 pageOffset, std::optional<QString> pageSign) const;
};
