/*
 * Sends tag and tag-group requests on the "tag" module and reads their replies. Each method sets
 * all fields on a CommonRequest before calling post, whose parser sets the result type. The sync
 * pull has its own parser, which reduces a page to two arrays; the other calls use shared parsers.
 */
#include "core/network/api/tag_api.h"

#include "common/json/json_field.h"
#include "core/network/api/request_fields.h"

std::optional<Json> TagSyncResultParser::parseFromJson(const std::optional<Json> &data) const
{
    // Both arrays exist from the start, so callers can read "update" and "delete" without checking
    // for them. Missing or non-object data therefore gives an empty page, not none.
    Json out { { "update", Json::array() }, { "delete", Json::array() } };
    if (!data || !data->is_object())
        return out;
    // A missing, null or non-array "update" leaves its array empty. An entry that cannot be read
    // as a tag is skipped, and the rest of the page is kept.
    if (const auto u = data->find("update"); u != data->end() && u->is_array())
        for (const Json &t : *u)
            if (auto tag = RecordReaders::tag(t))
                out["update"].push_back(*tag);
    // Removed ids are stored as texts, the form tag ids have elsewhere in this class; unreadable
    // ones are skipped.
    if (const auto d = data->find("delete"); d != data->end() && d->is_array())
        for (const Json &id : *d)
            if (auto text = tolerantText(id))
                out["delete"].push_back(toStd(*text));
    return out;
}

QCoro::Task<APIResult<Json>> TagAPI::syncAll(QString uid, int page, qint64 lastTime) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("syncall"));
    r.userId(uid).param(QStringLiteral("lasttime"), lastTime).param(QStringLiteral("page"), page);
    // Must be set before post, which sends the request.
    r.setSilent(true);
    return r.post(TagSyncResultParser());
}

QCoro::Task<APIResult<QList<TagGroup>>> TagAPI::listAll(
    QString uid, qint64 lastRefreshTime, bool silent) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("list"));
    r.userId(uid).param(QStringLiteral("status"), -1).param(QStringLiteral("lasttime"), lastRefreshTime);
    r.setSilent(silent);
    return r.post(TagGroupListParser());
}

QCoro::Task<APIResult<Tag>> TagAPI::submitTag(QString uid, std::optional<QString> groupId,
    std::optional<QString> id, std::optional<QString> name, std::optional<QString> color) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("submittag"));
    // The three keys are present in every request. With no group and no color the value is
    // {"color": null, "groupid": null, "name": "x"}, so leaving an argument out sends null and
    // does not omit the key.
    Json v = Json::object();
    v["groupid"] = optionalText(groupId);
    v["name"] = optionalText(name);
    v["color"] = optionalText(color);
    // The tag's id goes beside the value, not inside it.
    r.userId(uid).dataId(id).value(v);
    return r.post(TagParser());
}

QCoro::Task<APIResult<TagGroup>> TagAPI::submitGroup(
    QString uid, std::optional<QString> id, QString name) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("submitgroup"));
    // The name itself is the value here, not an object as in submitTag.
    r.userId(uid).dataId(id).value(name);
    return r.post(TagGroupParser());
}

QCoro::Task<APIResult<EmptyValue>> TagAPI::deleteTag(QString uid, QString id) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("deletetag"));
    r.userId(uid).dataId(id);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> TagAPI::deleteGroup(QString uid, QString id) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("deletegroup"));
    r.userId(uid).dataId(id);
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<Tag>> TagAPI::archiveTag(QString uid, QString id) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("archivetag"));
    r.userId(uid).dataId(id);
    // The reply is read as a tag, so the caller gets the archived record back, unlike the delete
    // calls.
    return r.post(TagParser());
}

QCoro::Task<APIResult<EmptyValue>> TagAPI::reOrderGroups(QString uid, QStringList ids) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("reordergroup"));
    // The ids go out in list order, which carries the new order of the groups.
    r.userId(uid).value(textArray(ids));
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<EmptyValue>> TagAPI::reOrderTags(QString uid, QStringList ids) const
{
    CommonRequest r(QStringLiteral("tag"), QStringLiteral("reordertag"));
    r.userId(uid).value(textArray(ids));
    return r.post(EmptyParser());
}
