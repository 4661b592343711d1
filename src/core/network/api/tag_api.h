#pragma once

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

#include <QStringList>

// One page of the tags pull: {"update": changed tags, "delete": removed ids}.
class TagSyncResultParser : public AbsParser<Json> {
public:
    std::optional<Json> parseFromJson(const std::optional<Json> &data) const override;
};

// Tags and tag groups on the server. Tag and group ids are texts.
class TagAPI {
public:
    // Silent: the pull never shows a reply message.
    QCoro::Task<APIResult<Json>> syncAll(QString uid, int page, qint64 lastTime) const;
    QCoro::Task<APIResult<QList<TagGroup>>> listAll(
        QString uid, qint64 lastRefreshTime = 0, bool silent = false) const;
    // id none for a new tag; groupId and color may be none (sent as null).
    QCoro::Task<APIResult<Tag>> submitTag(QString uid, std::optional<QString> groupId,
        std::optional<QString> id, std::optional<QString> name, std::optional<QString> color) const;
    QCoro::Task<APIResult<TagGroup>> submitGroup(QString uid, std::optional<QString> id, QString name) const;
    QCoro::Task<APIResult<EmptyValue>> deleteTag(QString uid, QString id) const;
    QCoro::Task<APIResult<EmptyValue>> deleteGroup(QString uid, QString id) const;
    QCoro::Task<APIResult<Tag>> archiveTag(QString uid, QString id) const;
    QCoro::Task<APIResult<EmptyValue>> reOrderGroups(QString uid, QStringList ids) const;
    QCoro::Task<APIResult<EmptyValue>> reOrderTags(QString uid, QStringList ids) const;
};
