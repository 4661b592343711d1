#include "core/tags/tag_select_presenter.h"

#include "core/functions.h"
#include "core/network/api/tag_api.h"
#include "core/session/session_context.h"
#include "core/tags/tag_manage_presenter.h"
#include "core/write/write_service.h"
#include "database/tag_dao.h"

#include <QPointer>

TagSelectPresenter::TagSelectPresenter(Sink sink, QObject *parent)
    : Presenter(parent)
    , _sink(std::move(sink))
{
}

QCoro::Task<> TagSelectPresenter::loadData(QString keyword, int status)
{
    QPointer self = this;
    const quint64 load = ++_loads;
    TagDao dao;
    auto read = tableResult(dao.listAllTags(keyword, status));
    Result<std::vector<TagGroup>> local = co_await std::move(read);
    if (!self || load != _loads)
        co_return;
    const bool localEmpty = !local || local.value().empty();
    if (local)
        _sink(QList<TagGroup>(local.value().begin(), local.value().end()), keyword);
    if (!localEmpty && !isExpired(TagManagePresenterImpl::kRefreshKey, kRefreshLimitMs))
        co_return;
    const QString uid = SessionContext::instance().loginUserId();
    // Silent: a failed refresh leaves the local list on screen without a word.
    auto request = _requestList(uid);
    Result<QList<TagGroup>> reply = co_await std::move(request);
    if (!self || !reply || load != _loads)
        co_return;
    std::vector<TagGroup> rows(reply.value().begin(), reply.value().end());
    Result<bool> saved = co_await tableResult(dao.saveAllTags(std::move(rows)));
    if (!self || !saved || load != _loads)
        co_return;
    recordExpire(TagManagePresenterImpl::kRefreshKey);
    QList<TagGroup> groups;
    for (TagGroup g : reply.value()) {
        if (g.tags) {
            QList<Tag> kept;
            for (const Tag &t : *g.tags)
                if (t.status == status)
                    kept << t;
            g.tags = kept;
        }
        groups << g;
    }
    _sink(groups, QString());
}

QCoro::Task<Result<QList<TagGroup>>> TagSelectPresenter::_requestList(QString uid)
{
    // The sheet's refresh is nobody's request: a network failure says nothing.
    return backgroundResult([=] { return TagAPI().listAll(uid, 0, true); });
}

QCoro::Task<Result<Tag>> TagSelectPresenter::submitTag(QString name)
{
    const QString uid = SessionContext::instance().loginUserId();
    // A tag the server made is stored even when the sheet has closed; a row
    // that cannot be written says so and forces a sync.
    auto write = WriteService::submit(
        "tag", [=] { return TagAPI().submitTag(uid, std::nullopt, std::nullopt, name, std::nullopt); },
        [](Tag made) { return TagDao().insertOrReplace(std::move(made)); }, [](const Tag &, bool) {});
    co_return co_await std::move(write);
}
