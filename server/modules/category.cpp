// "category/*": the categories of a book, two levels, for its members.
#include "common/json/json_field.h"
#include "http/operation.h"
#include "modules/bill_writes.h"
#include "modules/category_catalogue.h"
#include "modules/category_seed.h"
#include "modules/shelf_sql.h"
#include "modules/shelf_time.h"

#include <algorithm>

namespace {

using CategoryCatalogue::categoryJson;

const QString kColumns
    = QStringLiteral("id, shelf, bookid, userid, name, type, sort, icon, parentid, level, editable");

QString noCategory()
{
    return QStringLiteral("分类不存在");
}

// The category when the user may change its book.
std::optional<Row> usable(Call &c, const QString &idText)
{
    const std::optional<qint64> id = fieldInt(idText);
    if (!id)
        return std::nullopt;
    std::optional<Row> r = CategoryCatalogue::find(c.db(), *id);
    if (!r || !mayUseShelf(c.db(), r->value(QStringLiteral("shelf")).toString(), c.userId))
        return std::nullopt;
    return r;
}

std::optional<qint64> bookOf(Call &c)
{
    return c.has("bookid") ? fieldInt(c.field("bookid")) : std::optional<qint64>(-1);
}

bool validName(const QString &name)
{
    return !name.trimmed().isEmpty() && name.size() <= 100;
}

Reply list(Call &c)
{
    const std::optional<qint64> book = bookOf(c);
    if (!book || !mayUseBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    const QString shelf = shelfOf(*book, c.userId);
    if (*book == -1)
        CategorySeed::seedDefaultBook(c.db(), c.userId, CategorySeed::languageTag(c));
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM category WHERE shelf = ?");
    QVariantList values { shelf };
    if (c.has("t")) {
        const std::optional<qint64> type = fieldInt(c.field("t"));
        if (!type)
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        sql += QStringLiteral(" AND type = ?");
        values << *type;
    }
    sql += QStringLiteral(" ORDER BY level, sort, id");
    Json roots = Json::array();
    std::map<qint64, size_t> rootAt;
    for (const Row &r : c.db().select(sql, values)) {
        Json cat = categoryJson(r);
        const qint64 parent = r.value(QStringLiteral("parentid")).toLongLong();
        if (parent <= 0) {
            rootAt[cat["id"].get<qint64>()] = roots.size();
            roots.push_back(std::move(cat));
        } else if (const auto at = rootAt.find(parent); at != rootAt.end()) {
            Json &root = roots[at->second];
            if (!root.contains("sublist"))
                root["sublist"] = Json::array();
            root["sublist"].push_back(std::move(cat));
        }
    }
    return ok(Json { { "list", roots } });
}

qint64 nextSort(Sql &db, const QString &shelf, int type, qint64 parent)
{
    return shelfScalar(db,
        QStringLiteral(
            "SELECT COALESCE(MAX(sort), -1) + 1 FROM category WHERE shelf = ? AND type = ? AND parentid = ?"),
        { shelf, type, parent }, 0)
        .toLongLong();
}

// A parent must be a root of the same book and type.
bool validParent(Sql &db, qint64 parent, const QString &shelf, int type)
{
    if (parent <= 0)
        return true;
    const std::optional<Row> p = CategoryCatalogue::find(db, parent);
    return p && p->value(QStringLiteral("shelf")).toString() == shelf
        && p->value(QStringLiteral("type")).toInt() == type
        && p->value(QStringLiteral("parentid")).toLongLong() <= 0;
}

qint64 insert(Sql &db, const QString &shelf, qint64 book, const QString &userId, const QString &name,
    int type, const QString &icon, qint64 parent)
{
    const qint64 id = db.nextId(QStringLiteral("category"), CategoryCatalogue::kFirstCategoryId);
    db.exec(QStringLiteral("INSERT INTO category (") + kColumns
            + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        { id, shelf, book, userId, name.trimmed(), type, nextSort(db, shelf, type, parent), icon,
            parent > 0 ? parent : -1, parent > 0 ? 2 : 1 });
    return id;
}

Reply submit(Call &c)
{
    const QString name = c.field("v");
    const std::optional<qint64> type = fieldInt(c.field("t"));
    const qint64 parent = c.has("parentid") ? fieldInt(c.field("parentid")).value_or(0) : -1;
    const QString icon = c.field("icon");
    if (!validName(name) || !type || (*type != 0 && *type != 1) || icon.size() > 1000 || parent == 0)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (c.has("did")) {
        const std::optional<Row> r = usable(c, c.field("did"));
        if (!r)
            return fail(ErrorCode::kNotFound, noCategory());
        const qint64 id = r->value(QStringLiteral("id")).toLongLong();
        c.db().exec(QStringLiteral("UPDATE category SET name = ?, icon = ? WHERE id = ?"),
            { name.trimmed(), icon, id });
        return ok(categoryJson(*CategoryCatalogue::find(c.db(), id)));
    }
    const std::optional<qint64> book = bookOf(c);
    if (!book || !mayUseBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    const QString shelf = shelfOf(*book, c.userId);
    if (!validParent(c.db(), parent, shelf, int(*type)))
        return fail(ErrorCode::kNotFound, noCategory());
    const qint64 id = insert(c.db(), shelf, *book, c.userId, name, int(*type), icon, parent);
    return ok(categoryJson(*CategoryCatalogue::find(c.db(), id)));
}

// Several at once from icons of the library; a name the level already has
// is answered under "repeats" and not created again.
Reply submitMultiple(Call &c)
{
    const Json icons = parseJsonOrDiscarded(c.field("v"));
    const std::optional<qint64> type = fieldInt(c.field("t"));
    const qint64 parent = c.has("parentid") ? fieldInt(c.field("parentid")).value_or(0) : -1;
    if (!icons.is_array() || icons.size() > 200 || !type || (*type != 0 && *type != 1) || parent == 0)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const std::optional<qint64> book = bookOf(c);
    if (!book || !mayUseBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    const QString shelf = shelfOf(*book, c.userId);
    if (!validParent(c.db(), parent, shelf, int(*type)))
        return fail(ErrorCode::kNotFound, noCategory());
    Json created = Json::array();
    Json repeats = Json::array();
    for (const Json &icon : icons) {
        if (!icon.is_object() || !icon.value("name", Json()).is_string())
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        const QString name = fromStd(icon["name"].get<std::string>());
        const Json iconText = icon.value("icon", Json(""));
        if (!validName(name) || !iconText.is_string())
            return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
        if (c.db().one(
                QStringLiteral("SELECT 1 AS one FROM category WHERE shelf = ? AND type = ? AND parentid = ? "
                               "AND name = ?"),
                { shelf, *type, parent > 0 ? parent : -1, name.trimmed() })) {
            repeats.push_back(icon);
            continue;
        }
        const qint64 id = insert(
            c.db(), shelf, *book, c.userId, name, int(*type), fromStd(iconText.get<std::string>()), parent);
        created.push_back(categoryJson(*CategoryCatalogue::find(c.db(), id)));
    }
    return ok(Json { { "list", created }, { "repeats", repeats } });
}

// Each listed id takes its place as its order; an id the user may not
// change refuses the whole list.
Reply reorder(Call &c)
{
    const Json ids = parseJsonOrDiscarded(c.field("v"));
    if (!ids.is_array())
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    std::vector<qint64> order;
    for (const Json &id : ids) {
        const std::optional<Row> r
            = usable(c, id.is_string() ? fromStd(id.get<std::string>()) : fromStd(id.dump()));
        if (!r)
            return fail(ErrorCode::kNotFound, noCategory());
        order.push_back(r->value(QStringLiteral("id")).toLongLong());
    }
    for (size_t i = 0; i < order.size(); ++i)
        c.db().exec(QStringLiteral("UPDATE category SET sort = ? WHERE id = ?"), { qint64(i), order[i] });
    return ok();
}

// Under another root (`parentid`), or back to a root without one. A root
// that has children of its own does not become a child.
Reply reparent(Call &c, bool needParent)
{
    if (needParent && !c.has("parentid"))
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const std::optional<Row> r = usable(c, c.field("did"));
    if (!r)
        return fail(ErrorCode::kNotFound, noCategory());
    const qint64 id = r->value(QStringLiteral("id")).toLongLong();
    const QString shelf = r->value(QStringLiteral("shelf")).toString();
    const int type = r->value(QStringLiteral("type")).toInt();
    const qint64 parent = c.has("parentid") ? fieldInt(c.field("parentid")).value_or(0) : -1;
    if (parent == 0 || parent == id)
        return fail(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    if (parent > 0) {
        if (!validParent(c.db(), parent, shelf, type))
            return fail(ErrorCode::kNotFound, noCategory());
        if (c.db().one(QStringLiteral("SELECT 1 AS one FROM category WHERE parentid = ?"), { id }))
            return fail(ErrorCode::kBadRequest, QStringLiteral("该分类下还有子分类"));
    }
    c.db().exec(QStringLiteral("UPDATE category SET parentid = ?, level = ?, sort = ? WHERE id = ?"),
        { parent > 0 ? parent : -1, parent > 0 ? 2 : 1,
            nextSort(c.db(), shelf, type, parent > 0 ? parent : -1), id });
    return ok(categoryJson(*CategoryCatalogue::find(c.db(), id)));
}

std::vector<qint64> withChildren(Sql &db, qint64 id)
{
    std::vector<qint64> ids { id };
    for (const Row &r : db.select(QStringLiteral("SELECT id FROM category WHERE parentid = ?"), { id }))
        ids.push_back(r.value(QStringLiteral("id")).toLongLong());
    return ids;
}

// The live bills of the category and its children: the caller's own, and
// other members'.
std::pair<qint64, qint64> billsOf(
    Sql &db, const QString &shelf, const std::vector<qint64> &ids, const QString &userId)
{
    qint64 own = 0;
    qint64 others = 0;
    for (qint64 cate : ids)
        for (const Row &r :
            db.select(QStringLiteral("SELECT userid, COUNT(*) AS n FROM sync_bill WHERE shelf = ? "
                                     "AND cateid = ? AND deleted = 0 GROUP BY userid"),
                { shelf, cate }))
            (r.value(QStringLiteral("userid")).toString() == userId ? own : others)
                += r.value(QStringLiteral("n")).toLongLong();
    return { own, others };
}

// "count": the caller's own bills in the category (its children included);
// "other": the other members'. The delete page words its question from them.
Reply deleteCheck(Call &c)
{
    const std::optional<Row> r = usable(c, c.field("did"));
    if (!r)
        return fail(ErrorCode::kNotFound, noCategory());
    const QString shelf = r->value(QStringLiteral("shelf")).toString();
    const auto [own, others]
        = billsOf(c.db(), shelf, withChildren(c.db(), r->value(QStringLiteral("id")).toLongLong()), c.userId);
    return ok(Json { { "count", own }, { "other", others } });
}

// Bills of a deleted category going to one of another book: each goes along
// when its creator may keep bills there (another member's never goes to the
// caller's own default book).
void moveBillsToBook(Sql &db, const QString &shelf, const std::vector<qint64> &ids, const Row &to,
    const QString &userId, qint64 now)
{
    const Json category = CategoryCatalogue::categoryJson(to);
    const qint64 book = to.value(QStringLiteral("bookid")).toLongLong();
    for (qint64 from : ids)
        for (const Row &r : db.select(
                 QStringLiteral("SELECT id FROM sync_bill WHERE shelf = ? AND cateid = ? AND deleted = 0"),
                 { shelf, from })) {
            std::optional<BillWrites::StoredBill> bill
                = BillWrites::liveBill(db, r.value(QStringLiteral("id")).toLongLong(), userId);
            if (!bill)
                continue;
            const QString creator = bill->userId();
            if (book == -1 ? creator != userId : !mayUseBook(db, book, creator))
                continue;
            bill->body["cateid"] = category["id"];
            if (bill->body.contains("category") && !bill->body["category"].is_null())
                bill->body["category"] = category;
            BillWrites::save(db, *bill, now, book);
        }
}

// The category and its children go; their bills move to `newcateid` (of the
// same type) when one is given.
Reply remove(Call &c)
{
    const std::optional<Row> r = usable(c, c.field("did"));
    if (!r)
        return ok(Json { { "v", 0 } });
    const QString shelf = r->value(QStringLiteral("shelf")).toString();
    const qint64 id = r->value(QStringLiteral("id")).toLongLong();
    const std::vector<qint64> ids = withChildren(c.db(), id);
    if (c.has("newcateid")) {
        // The delete page offers a category of this book or of another the
        // caller may use, of the same kind.
        const std::optional<Row> to = usable(c, c.field("newcateid"));
        if (!to || to->value(QStringLiteral("type")).toInt() != r->value(QStringLiteral("type")).toInt()
            || std::find(ids.begin(), ids.end(), to->value(QStringLiteral("id")).toLongLong()) != ids.end())
            return fail(ErrorCode::kNotFound, QStringLiteral("新分类不存在"));
        if (to->value(QStringLiteral("shelf")).toString() == shelf)
            CategoryCatalogue::moveBills(c.db(), shelf, ids, *to, shelfNowSeconds(c));
        else
            moveBillsToBook(c.db(), shelf, ids, *to, c.userId, shelfNowSeconds(c));
    }
    for (qint64 gone : ids)
        c.db().exec(QStringLiteral("DELETE FROM category WHERE id = ?"), { gone });
    return ok(Json { { "v", 1 } });
}

Reply iconList(Call &)
{
    return ok(Json { { "list", CategorySeed::iconLibrary() } });
}

const ModuleInstaller install("category", [](OperationTable &t) {
    using K = Store::Kind;
    t.add(QStringLiteral("category/listv2"), Access::SignedIn, K::Write, list);
    t.add(QStringLiteral("category/iconlist"), Access::Public, K::Read, iconList);
    t.add(QStringLiteral("category/submitv2"), Access::SignedIn, K::Write, submit);
    t.add(QStringLiteral("category/submitmultiple"), Access::SignedIn, K::Write, submitMultiple);
    t.add(QStringLiteral("category/reorder2"), Access::SignedIn, K::Write, reorder);
    t.add(QStringLiteral("category/movesubcate"), Access::SignedIn, K::Write,
        [](Call &c) { return reparent(c, true); });
    t.add(QStringLiteral("category/changelevel"), Access::SignedIn, K::Write,
        [](Call &c) { return reparent(c, false); });
    t.add(QStringLiteral("category/deletecheckv2"), Access::SignedIn, K::Read, deleteCheck);
    t.add(QStringLiteral("category/deletev2"), Access::SignedIn, K::Write, remove);
});

} // namespace
