#include "core/snyc/pull/tags_sync_pull_impl.h"
#include "core/network/request_origin.h"
#include "utils/logger/logger.h"

#include "common/records/tag.h"
#include "common/time/clock.h"
#include "core/kv/kv.h"
#include "core/network/api/tag_api.h"
#include "core/snyc/sync_account.h"
#include "database/base_dao.h"

#include <QDebug>

const QString TagsSyncPullImpl::kTimeKey = QStringLiteral("tags_sync_time");

namespace {
QString tagTable()
{
    return QStringLiteral("bill_tags8");
}
QString failureToast(const QString &reason)
{
    return QStringLiteral("同步错误:") + reason;
}
QString pageCapReason()
{
    return QStringLiteral("tag syncall exceeded max pages: 40");
}

std::vector<Json> tagRows(const Json &page)
{
    std::vector<Json> rows;
    if (const auto u = page.find("update"); u != page.end() && u->is_array())
        for (const Json &t : *u)
            if (std::optional<Tag> tag = Tag::fromJson(t))
                rows.push_back(tag->toDbJson());
    return rows;
}

QVariantList deletedIds(const Json &page)
{
    QVariantList ids;
    if (const auto d = page.find("delete"); d != page.end() && d->is_array())
        for (const Json &id : *d)
            if (id.is_string())
                ids << fromStd(id.get<std::string>());
    return ids;
}
} // namespace

QCoro::Task<PullResult> TagsSyncPullImpl::start(bool force)
{
    if (_running || !SyncAccount::signedIn())
        co_return PullResult {};
    qCDebug(lcDovane).noquote() << "开始同步[" + className() + "] force=" << force;
    const quint64 run = onStart();
    PullResult result;
    try {
        result = co_await doSync();
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        SyncAccount::toast(failureToast(reason));
        onEnd(run);
        qCDebug(lcDovane).noquote() << "同步失败:" << reason;
        co_return PullResult::fail();
    }
    onEnd(run);
    co_return result;
}

QCoro::Task<> TagsSyncPullImpl::saveSyncResult(Json page)
{
    RowDao dao(tagTable());
    const QVariantList ids = deletedIds(page);
    if (!ids.isEmpty())
        co_await dao.deleteByIds(ids);
    std::vector<Json> rows = tagRows(page);
    if (!rows.empty())
        co_await dao.saveAll(std::move(rows));
}

QCoro::Task<PullResult> TagsSyncPullImpl::doSync()
{
    const QString uid = SyncAccount::loginUserId();
    const qint64 lastTime = KV::getUserInt(kTimeKey, 0).value_or(0);
    // Taken before the first request: a tag the server changes while the
    // pages are read is newer than this and comes again next time.
    const qint64 startedAtMs = nowMs();
    bool succeeded = true;
    bool hasMore = true;
    int pageIndex = 0;
    int count = 0;
    std::optional<QString> reason;
    while (succeeded && hasMore) {
        if (pageIndex >= kMaxPages) {
            succeeded = false;
            reason = pageCapReason();
            break;
        }
        try {
            qCDebug(lcDovane).noquote() << "同步标签 pageIndex=" << pageIndex << " lastSyncTime=" << lastTime;
            const APIResult<Json> r = co_await BackgroundRequests::run(
                [&] { return TagAPI().syncAll(uid, pageIndex, lastTime); });
            succeeded = r.isSuccess();
            if (!succeeded)
                break;
            hasMore = r.hasMore.value_or(false);
            const Json page = r.data.value_or(Json::object());
            co_await saveSyncResult(page);
            count += int(tagRows(page).size()) + int(deletedIds(page).size());
            ++pageIndex;
        } catch (const std::exception &e) {
            succeeded = false;
            reason = QString::fromUtf8(e.what());
        }
    }
    if (succeeded) {
        KV::saveUserInt(kTimeKey, startedAtMs);
        co_return PullResult::success(count);
    }
    qCDebug(lcDovane).noquote() << "标签同步失败" << reason.value_or(QString());
    co_return PullResult::fail();
}
