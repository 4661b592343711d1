#pragma once

#include "common/records/tag.h"
#include "core/presenter/presenter.h"

#include <QList>

#include <optional>

// What the tag list and the archive list are told.
class TagManageView {
public:
    virtual ~TagManageView() = default;
    virtual void onGetDataFromCache(QList<TagGroup> groups) = 0;
    virtual void onGetDataFromApi(QList<TagGroup> groups) = 0;
};

// Loads the user's tag groups with their tags of one status (1 in use, 2
// archived): the local copy first, then the changes since the last
// download. Loads that overlap carry a number: only the latest one reports
// to the view and writes the tables.
class TagManagePresenterImpl : public Presenter {
public:
    explicit TagManagePresenterImpl(qint64 status, TagManageView *view = nullptr, QObject *parent = nullptr);

    // A forced load is the user's (pull to refresh) and says when the
    // network is down; the others are background work and say nothing.
    QCoro::Task<Done> loadAuto(bool force);
    QCoro::Task<Result<QList<TagGroup>>> loadFromCache();
    // None when the server has nothing new (and `force` is false). A failure
    // keeps the local rows and the stored time.
    QCoro::Task<Result<std::optional<QList<TagGroup>>>> loadFromAPI(bool force);

    qint64 status() const { return _status; }

    static const QString kRefreshKey; // "tags_refresh_time7"
    // The groups of a reply for a list of that status: each group's tags of
    // the status, the ungrouped group only when it keeps some.
    static QList<TagGroup> groupsOfStatus(QList<TagGroup> groups, qint64 status);

private:
    QCoro::Task<Result<QList<TagGroup>>> _loadFromCache(quint64 load);
    QCoro::Task<Result<std::optional<QList<TagGroup>>>> _loadFromAPI(bool force, quint64 load, bool byUser);
    QCoro::Task<Result<QList<TagGroup>>> _requestList(QString uid, qint64 since, bool byUser);
    bool _superseded(quint64 load) const { return load != _loads; }

    qint64 _status;
    TagManageView *_view;
    quint64 _loads = 0;
};
