// "tag/*" but the pull: a user's tags and tag groups. Every change of a tag
// stamps it with the server's clock, so the tag pull hands it on.
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/shelf_sql.h"
#include "modules/shelf_time.h"
#include "modules/sync_store.h"

#include <QRandomGenerator>

namespace {

const QString kTagColumns = QStringLiteral(
    "id, groupid, name, sort, bookid, userid, color, createtime, updatetime, status, deleted");

QString noTag()
{
    return QStringLiteral("标签不存在");
}
QString noGroup()
{
    return QStringLiteral("分组不存在");
}

QString newId(const char *prefix)
{
    const quint64 a = QRandomGenerator::system()->generate64();
    return QLatin1String(prefix) + QString::number(a, 36);
}

std::optional<Row> tagOf(Call &c, const QString &id)
{
    return c.db().one(QStringLiteral("SELECT ") + kTagColumns
            + QStringLiteral(" FROM tag WHERE id = ? AND userid = ? AND deleted = 0"),
        { id, c.userId });
}

std::optional<Row> groupOf(Call &c, const QString &id)
{
    return c.db().one(
        QStringLiteral("SELECT id, name, userid, sort, createtime FROM tag_group WHERE id = ? AND "
                       "userid = ?"),
        { id, c.userId });
}

Json groupJson(const Row &r)
{
    return Json { { "id", toStd(r.value(QStringLiteral("id")).toString()) },
        { "name", toStd(r.value(QStringLiteral("name")).toString()) }, { "bookid", -1 },
        { "userid", toStd(r.value(QStringLiteral("userid")).toString()) },
        { "sort", r.value(QStringLiteral("sort")).toLongLong() },
        { "createtime", r.value(QStringLiteral("createtime")).toLongLong() } };
}

void stamp(Call &c, const QString &id)
{
    c.db().exec(QStringLiteral("UPDATE tag SET stamp_ms = ?, updatetime = ? WHERE id = ?"),
        { shelfNowMs(c), shelfNowSeconds(c), id });
}

QVariant nullableText(const Json &v)
{
    return v.is_string() ? QVariant(fromStd(v.get<std::string>())) : QVariant();
}

// Groups in their order, each with its tags in theirs (archived ones too);
// the tags of no group come last under a group without an id.
Reply list(Call &c)
{
    Json groups = Json::array();
    std::map<QString, size_t> at;
    for (const Row &r : c.db().select(QStringLiteral("SELECT id, name, userid, sort, createtime FROM "
                                                     "tag_group WHERE userid = ? ORDER BY sort, id"),
             { c.userId })) {
        Json g = groupJson(r);
        g["tags"] = Json::array();
        at[r.value(QStringLiteral("id")).toString()] = groups.size();
        groups.push_back(std::move(g));
    }
    Json ungrouped = Json::array();
    for (const Row &r : c.db().select(QStringLiteral("SELECT ") + kTagColumns
                 + QStringLiteral(" FROM tag WHERE userid = ? AND deleted = 0 ORDER BY sort, id"),
             { c.userId })) {
        const QVariant group = r.value(QStringLiteral("groupid"));
        const auto g = group.isNull() ? at.end() : at.find(group.toString());
        (g == at.end() ? ungrouped : groups[g->second]["tags"]).push_back(SyncStore::tagJson(r));
    }
    if (!ungrouped.empty())
        groups.push_back(
            Json { { "id", "" }, { "name", "" }, { "userid", toStd(c.userId) }, { "tags", ungrouped } });
    return ok(Json { { "list", groups } });
}

Reply submitTag(Call &c)
{
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!v.is_object() || !v.contains("name") || !v.contains("groupid") || !v.contains("color"))
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const Json name = v["name"];
    const Json group = v["groupid"];
    const Json color = v["color"];
    if ((!name.is_null() && !name.is_string()) || (!group.is_null() && !group.is_string())
        || (!color.is_null() && !color.is_string())
        || (name.is_string() && name.get<std::string>().size() > 200))
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (group.is_string() && !group.get<std::string>().empty()
        && !groupOf(c, fromStd(group.get<std::string>())))
        return fail(ErrorCode::kNotFound, noGroup());
    const QVariant groupValue = group.is_string() && !group.get<std::string>().empty()
        ? QVariant(fromStd(group.get<std::string>()))
        : QVariant();
    if (c.has("did")) {
        const std::optional<Row> t = tagOf(c, c.field("did"));
        if (!t)
            return fail(ErrorCode::kNotFound, noTag());
        const QString id = t->value(QStringLiteral("id")).toString();
        if (name.is_string())
            c.db().exec(QStringLiteral("UPDATE tag SET name = ? WHERE id = ?"),
                { fromStd(name.get<std::string>()), id });
        c.db().exec(QStringLiteral("UPDATE tag SET groupid = ?, color = ? WHERE id = ?"),
            { groupValue, nullableText(color), id });
        stamp(c, id);
        return ok(SyncStore::tagJson(*tagOf(c, id)));
    }
    if (!name.is_string() || name.get<std::string>().empty())
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const QString id = newId("t");
    const qint64 sort = shelfScalar(c.db(),
        QStringLiteral("SELECT COALESCE(MAX(sort), -1) + 1 FROM tag WHERE userid = ?"), { c.userId }, 0)
                            .toLongLong();
    const qint64 now = shelfNowSeconds(c);
    c.db().exec(QStringLiteral("INSERT INTO tag (") + kTagColumns
            + QStringLiteral(", stamp_ms) VALUES (?, ?, ?, ?, -1, ?, ?, ?, ?, 1, 0, ?)"),
        { id, groupValue, fromStd(name.get<std::string>()), sort, c.userId, nullableText(color), now, now,
            shelfNowMs(c) });
    return ok(SyncStore::tagJson(*tagOf(c, id)));
}

Reply submitGroup(Call &c)
{
    const QString name = c.field("v").trimmed();
    if (name.isEmpty() || name.size() > 200)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (c.has("did")) {
        if (!groupOf(c, c.field("did")))
            return fail(ErrorCode::kNotFound, noGroup());
        c.db().exec(QStringLiteral("UPDATE tag_group SET name = ? WHERE id = ?"), { name, c.field("did") });
        return ok(groupJson(*groupOf(c, c.field("did"))));
    }
    const QString id = newId("g");
    const qint64 sort = shelfScalar(c.db(),
        QStringLiteral("SELECT COALESCE(MAX(sort), -1) + 1 FROM tag_group WHERE userid = ?"), { c.userId }, 0)
                            .toLongLong();
    c.db().exec(
        QStringLiteral("INSERT INTO tag_group (id, userid, name, sort, createtime) VALUES (?, ?, ?, ?, ?)"),
        { id, c.userId, name, sort, shelfNowSeconds(c) });
    return ok(groupJson(*groupOf(c, id)));
}

// The row stays as a tombstone, so the tag pull tells every device.
Reply deleteTag(Call &c)
{
    const std::optional<Row> t = tagOf(c, c.field("did"));
    if (!t)
        return fail(ErrorCode::kNotFound, noTag());
    const QString id = t->value(QStringLiteral("id")).toString();
    c.db().exec(QStringLiteral("UPDATE tag SET deleted = 1 WHERE id = ?"), { id });
    stamp(c, id);
    return ok();
}

// The group goes; its tags stay, without a group.
Reply deleteGroup(Call &c)
{
    if (!groupOf(c, c.field("did")))
        return fail(ErrorCode::kNotFound, noGroup());
    for (const Row &r :
        c.db().select(QStringLiteral("SELECT id FROM tag WHERE userid = ? AND groupid = ? AND deleted = 0"),
            { c.userId, c.field("did") })) {
        c.db().exec(
            QStringLiteral("UPDATE tag SET groupid = NULL WHERE id = ?"), { r.value(QStringLiteral("id")) });
        stamp(c, r.value(QStringLiteral("id")).toString());
    }
    c.db().exec(QStringLiteral("DELETE FROM tag_group WHERE id = ?"), { c.field("did") });
    return ok();
}

// Archived tags carry status 2; archiving again brings one back.
Reply archiveTag(Call &c)
{
    const std::optional<Row> t = tagOf(c, c.field("did"));
    if (!t)
        return fail(ErrorCode::kNotFound, noTag());
    const QString id = t->value(QStringLiteral("id")).toString();
    c.db().exec(QStringLiteral("UPDATE tag SET status = CASE WHEN status = 2 THEN 1 ELSE 2 END WHERE id = ?"),
        { id });
    stamp(c, id);
    return ok(SyncStore::tagJson(*tagOf(c, id)));
}

Reply reorder(Call &c, bool groups)
{
    const Json ids = parseJsonOrDiscarded(c.field("v"));
    if (!ids.is_array())
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    std::vector<QString> order;
    for (const Json &id : ids) {
        if (!id.is_string())
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        const QString text = fromStd(id.get<std::string>());
        if (groups ? !groupOf(c, text) : !tagOf(c, text))
            return fail(ErrorCode::kNotFound, groups ? noGroup() : noTag());
        order.push_back(text);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        c.db().exec(groups ? QStringLiteral("UPDATE tag_group SET sort = ? WHERE id = ?")
                           : QStringLiteral("UPDATE tag SET sort = ? WHERE id = ?"),
            { qint64(i), order[i] });
        if (!groups)
            stamp(c, order[i]);
    }
    return ok();
}

const ModuleInstaller install("tag", [](OperationTable &t) {
    using K = Store::Kind;
    t.add(QStringLiteral("tag/list"), Access::SignedIn, K::Read, list);
    t.add(QStringLiteral("tag/submittag"), Access::SignedIn, K::Write, submitTag);
    t.add(QStringLiteral("tag/submitgroup"), Access::SignedIn, K::Write, submitGroup);
    t.add(QStringLiteral("tag/deletetag"), Access::SignedIn, K::Write, deleteTag);
    t.add(QStringLiteral("tag/deletegroup"), Access::SignedIn, K::Write, deleteGroup);
    t.add(QStringLiteral("tag/archivetag"), Access::SignedIn, K::Write, archiveTag);
    t.add(QStringLiteral("tag/reordergroup"), Access::SignedIn, K::Write,
        [](Call &c) { return reorder(c, true); });
    t.add(QStringLiteral("tag/reordertag"), Access::SignedIn, K::Write,
        [](Call &c) { return reorder(c, false); });
});

const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM tag WHERE userid = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM tag_group WHERE userid = ?"), { userId });
});

} // namespace
