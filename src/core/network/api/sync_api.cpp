/*
 * Requests one page of the data pull; offset and sign come from the caller, as no paging state is
 * kept here.
 */
#include "core/network/api/sync_api.h"

QCoro::Task<APIResult<EmptyValue>> SyncApi::pull(
    QString uid, qint64 bookId, Json lastTimes, qint64 pageOffset, std::optional<QString> pageSign) const
{
    CommonRequest r(QStringLiteral("syncv2"), QStringLiteral("pull"));
    // Anything but an object, such as null, is sent as {}.
    r.userId(uid)
        .bookId(bookId)
        .param(QStringLiteral("lasttimes"), lastTimes.is_object() ? lastTimes : Json::object())
        .param(QStringLiteral("pageoffset"), pageOffset)
        .param(QStringLiteral("pagesign"), pageSign);
    return r.post(SyncResultPullParser());
}
