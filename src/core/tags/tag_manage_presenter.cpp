/*
 * Loads tag groups from the local tables and from the server and hands both to the view. Every
 * public load takes a new number from _loads, which makes the earlier ones superseded. After each
 * wait the code first checks that the presenter still exists, and only then reads its members. A
 * download is saved, then stamped with its time, then narrowed to the list's status and shown.
 */
#include "core/tags/tag_manage_presenter.h"

#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/tag_api.h"
#include "core/session/session_context.h"
#include "database/tag_dao.h"

#include <QPointer>

const QString TagManagePresenterImpl::kRefreshKey = QStringLiteral("tags_refresh_time7");

namespace {

Failure tagLoadCancelled()
{
    return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
}

} // namespace

TagManagePresenterImpl::TagManagePresenterImpl(qint64 status, TagManageView *view, QObject *parent)
    : Presenter(parent)
    , _status(status)
    , _view(view)
{
}

// For status 1, a named group whose only tag has status 2 stays with an empty tag list, while a
// group with an empty id in the same state is dropped.
QList<TagGroup> TagManagePresenterImpl::groupsOfStatus(QList<TagGroup> groups, qint64 status)
{
    QList<TagGroup> out;
    for (TagGroup &g : groups) {
        if (g.tags && !g.tags->isEmpty()) {
            QList<Tag> kept;
            for (const Tag &t : *g.tags)
                if (t.status == status)
                    kept << t;
            g.tags = kept;
        }
        if (g.id.isEmpty() && (!g.tags || g.tags->isEmpty()))
            continue;
        out << g;
    }
    return out;
}

QCoro::Task<Done> TagManagePresenterImpl::loadAuto(bool force)
{
    QPointer self = this;
    // One number covers both the cache read and the download, so the second step does not
    // supersede the first.
    const quint64 load = ++_loads;
    if (force) {
        Result<std::optional<QList<TagGroup>>> r = co_await _loadFromAPI(true, load, true);
        if (!r)
            co_return r.failure();
        co_return Done(std::monostate {});
    }
    Result<QList<TagGroup>> cached = co_await _loadFromCache(load);
    if (!self)
        co_return tagLoadCancelled();
    // An unreadable local copy is downloaded in full.
    const bool empty = !cached || cached.value().isEmpty();
    // With no local rows the download must be full: asking only for changes since the stored time
    // could leave the list empty.
    Result<std::optional<QList<TagGroup>>> r = co_await _loadFromAPI(empty, load, false);
    if (!r)
        co_return r.failure();
    co_return Done(std::monostate {});
}

QCoro::Task<Result<QList<TagGroup>>> TagManagePresenterImpl::loadFromCache()
{
    return _loadFromCache(++_loads);
}

QCoro::Task<Result<QList<TagGroup>>> TagManagePresenterImpl::_loadFromCache(quint64 load)
{
    QPointer self = this;
    TagDao dao;
    auto read = tableResult(dao.listAllTags(std::nullopt, int(_status)));
    Result<std::vector<TagGroup>> rows = co_await std::move(read);
    if (!self)
        co_return tagLoadCancelled();
    if (!rows)
        co_return rows.failure();
    QList<TagGroup> groups(rows.value().begin(), rows.value().end());
    // An overtaken read is kept from the view, yet its rows still go back to the caller.
    if (_view && !_superseded(load))
        _view->onGetDataFromCache(groups);
    co_return groups;
}

QCoro::Task<Result<QList<TagGroup>>> TagManagePresenterImpl::_requestList(
    QString uid, qint64 since, bool byUser)
{
    auto start = [=] { return TagAPI().listAll(uid, since, false); };
    return byUser ? serverResult(start) : backgroundResult(start);
}

QCoro::Task<Result<std::optional<QList<TagGroup>>>> TagManagePresenterImpl::loadFromAPI(bool force)
{
    // Here force only asks for the full list; the request still counts as background work.
    return _loadFromAPI(force, ++_loads, false);
}

QCoro::Task<Result<std::optional<QList<TagGroup>>>> TagManagePresenterImpl::_loadFromAPI(
    bool force, quint64 load, bool byUser)
{
    QPointer self = this;
    // Zero asks for the whole list, and a missing stored time counts as zero too.
    const qint64 since = force ? 0 : KV::getUserInt(kRefreshKey, 0).value_or(0);
    const QString uid = SessionContext::instance().loginUserId();
    auto request = _requestList(uid, since, byUser);
    Result<QList<TagGroup>> reply = co_await std::move(request);
    if (!self)
        co_return tagLoadCancelled();
    if (!reply)
        co_return reply.failure();
    // Checked before saving, so that a late reply cannot overwrite the rows of a newer load.
    if (_superseded(load))
        co_return tagLoadCancelled();
    // An empty answer to a request for changes only moves the time forward. An empty full list
    // goes on to be saved and shown, since the user may have no tags.
    if (!force && reply.value().isEmpty()) {
        recordExpire(kRefreshKey);
        co_return std::optional<QList<TagGroup>>();
    }
    TagDao dao;
    // Copied, because the reply is needed again below once the rows have been moved into the save.
    std::vector<TagGroup> rows(reply.value().begin(), reply.value().end());
    Result<bool> saved = co_await tableResult(dao.saveAllTags(std::move(rows)));
    if (!self)
        co_return tagLoadCancelled();
    if (!saved)
        co_return saved.failure();
    // Stamped only once the reply is stored: an unsaved download is asked for again.
    recordExpire(kRefreshKey);
    QList<TagGroup> groups = groupsOfStatus(std::move(reply).value(), _status);
    // Asked again because a newer load may have started during the save.
    if (_view && !_superseded(load))
        _view->onGetDataFromApi(groups);
    co_return std::optional<QList<TagGroup>>(groups);
}
