#pragma once

#include "common/records/tag.h"
#include "core/presenter/presenter.h"

#include <QList>

#include <functional>

// The loads of the bill tag selection sheet: the local groups with their
// tags of one status (matching a keyword when one is typed), then the
// user's full list from the server when the local copy is empty or its
// download is older than an hour. Loads that overlap carry a number: only
// the latest one reaches the sink.
class TagSelectPresenter : public Presenter {
public:
    // groups, and the keyword they were filtered with (empty for none).
    using Sink = std::function<void(QList<TagGroup> groups, QString keyword)>;

    explicit TagSelectPresenter(Sink sink, QObject *parent = nullptr);

    QCoro::Task<> loadData(QString keyword, int status);
    // Creates a tag of that name in no group; true when the server took it.
    QCoro::Task<Result<Tag>> submitTag(QString name);

    static constexpr qint64 kRefreshLimitMs = 3600000;

private:
    // Post the requests (not coroutines: the calls' closures stay out of the frames).
    QCoro::Task<Result<QList<TagGroup>>> _requestList(QString uid);

    Sink _sink;
    quint64 _loads = 0;
};
