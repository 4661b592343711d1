#include "modules/category_catalogue.h"

#include "common/json/json_field.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"

#include <algorithm>

namespace CategoryCatalogue {

namespace {
const QString kColumns
    = QStringLiteral("id, shelf, bookid, userid, name, type, sort, icon, parentid, level, editable");

Json textOrNull(const QVariant &v)
{
    return v.isNull() ? Json(nullptr) : Json(toStd(v.toString()));
}

void insertCopy(Sql &db, const Row &r, qint64 id, const QString &shelf, qint64 bookId, const QString &userId,
    qint64 parentId)
{
    db.exec(QStringLiteral("INSERT INTO category (") + kColumns
            + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { id, shelf, bookId, userId, r.value(QStringLiteral("name")), r.value(QStringLiteral("type")),
            r.value(QStringLiteral("sort")), r.value(QStringLiteral("icon")), parentId, parentId > 0 ? 2 : 1,
            r.value(QStringLiteral("editable")) });
}
} // namespace

Json categoryJson(const Row &r)
{
    Json c = Json::object();
    c["id"] = r.value(QStringLiteral("id")).toLongLong();
    c["name"] = textOrNull(r.value(QStringLiteral("name")));
    c["type"] = r.value(QStringLiteral("type")).toLongLong();
    c["sort"] = r.value(QStringLiteral("sort")).toLongLong();
    c["icon"] = textOrNull(r.value(QStringLiteral("icon")));
    c["userid"] = textOrNull(r.value(QStringLiteral("userid")));
    c["parentid"] = r.value(QStringLiteral("parentid")).toLongLong();
    c["editable"] = r.value(QStringLiteral("editable")).toLongLong();
    c["level"] = r.value(QStringLiteral("level")).toLongLong();
    c["bookid"] = r.value(QStringLiteral("bookid")).toLongLong();
    return c;
}

std::optional<Row> find(Sql &db, qint64 id)
{
    return db.one(
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM category WHERE id = ?"), { id });
}

void copyShelf(Sql &db, const QString &fromShelf, qint64 bookId, const QString &userId)
{
    const QString toShelf = shelfOf(bookId, userId);
    std::map<qint64, qint64> newIds;
    // Roots first, so every child finds its parent's new id.
    for (const Row &r : db.select(QStringLiteral("SELECT ") + kColumns
                 + QStringLiteral(" FROM category WHERE shelf = ? ORDER BY level, sort, id"),
             { fromShelf })) {
        const qint64 parent = r.value(QStringLiteral("parentid")).toLongLong();
        if (parent > 0 && !newIds.count(parent))
            continue;
        const qint64 id = db.nextId(QStringLiteral("category"), kFirstCategoryId);
        newIds[r.value(QStringLiteral("id")).toLongLong()] = id;
        insertCopy(db, r, id, toShelf, bookId, userId, parent > 0 ? newIds[parent] : -1);
    }
}

Moved mergeShelf(Sql &db, const QString &fromShelf, const QString &toShelf, qint64 toBook)
{
    Moved moved;
    auto rowsOf = [&](const QString &shelf) {
        return db.select(QStringLiteral("SELECT ") + kColumns
                + QStringLiteral(" FROM category WHERE shelf = ? ORDER BY level, sort, id"),
            { shelf });
    };
    // Target categories by (type, parent name, name).
    std::map<std::tuple<int, QString, QString>, qint64> target;
    std::map<qint64, QString> targetNames;
    const std::vector<Row> targetRows = rowsOf(toShelf);
    for (const Row &r : targetRows)
        targetNames[r.value(QStringLiteral("id")).toLongLong()] = r.value(QStringLiteral("name")).toString();
    for (const Row &r : targetRows) {
        const qint64 parent = r.value(QStringLiteral("parentid")).toLongLong();
        target[{ r.value(QStringLiteral("type")).toInt(), parent > 0 ? targetNames[parent] : QString(),
            r.value(QStringLiteral("name")).toString() }]
            = r.value(QStringLiteral("id")).toLongLong();
    }
    std::map<qint64, QString> sourceNames;
    const std::vector<Row> sourceRows = rowsOf(fromShelf);
    for (const Row &r : sourceRows)
        sourceNames[r.value(QStringLiteral("id")).toLongLong()] = r.value(QStringLiteral("name")).toString();
    for (const Row &r : sourceRows) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        const qint64 parent = r.value(QStringLiteral("parentid")).toLongLong();
        const auto same = target.find({ r.value(QStringLiteral("type")).toInt(),
            parent > 0 ? sourceNames[parent] : QString(), r.value(QStringLiteral("name")).toString() });
        if (same != target.end()) {
            moved.ids[id] = same->second;
            db.exec(QStringLiteral("DELETE FROM category WHERE id = ?"), { id });
            continue;
        }
        // Its parent may have been taken by the target's own.
        const auto parentNow = moved.ids.find(parent);
        db.exec(QStringLiteral("UPDATE category SET shelf = ?, bookid = ?, parentid = ? WHERE id = ?"),
            { toShelf, toBook, parentNow != moved.ids.end() ? parentNow->second : parent, id });
        ++moved.count;
    }
    return moved;
}

int moveBills(Sql &db, const QString &shelf, const std::vector<qint64> &fromIds, const Row &to, qint64 now)
{
    int n = 0;
    const Json category = categoryJson(to);
    for (qint64 from : fromIds)
        for (const Row &r :
            db.select(QStringLiteral(
                          "SELECT id, body FROM sync_bill WHERE shelf = ? AND cateid = ? AND deleted = 0"),
                { shelf, from })) {
            Json body = parseJsonOrDiscarded(r.value(QStringLiteral("body")).toString());
            if (!body.is_object())
                continue;
            body["cateid"] = category["id"];
            body["updatetime"] = std::max(parseAsInt(body.value("updatetime", Json(0)), 0) + 1, now);
            if (body.contains("category") && !body["category"].is_null())
                body["category"] = category;
            SyncStore::touchBill(db, r.value(QStringLiteral("id")).toLongLong(), shelf, body, false, now);
            ++n;
        }
    return n;
}

} // namespace CategoryCatalogue
