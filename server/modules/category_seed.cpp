#include "modules/category_seed.h"

#include "modules/category_catalogue.h"
#include "modules/shelf_sql.h"

#include "common/catalogue/default_category_catalogue.h"
#include "http/operation.h"
#include "util/reply_texts.h"

#include <set>

namespace CategorySeed {

QString languageTag(const Call &c)
{
    return ReplyTexts::languageTag(c.header("Clang"), c.header("CRegion"));
}

namespace {
const Json &catalogue()
{
    static const Json shipped = DefaultCategoryCatalogue::shipped();
    return shipped;
}

void insert(Sql &db, const Category &c, const QString &shelf)
{
    db.exec(QStringLiteral(
                "INSERT INTO category (id, shelf, bookid, userid, name, type, sort, icon, parentid, level, "
                "editable) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { c.id.value_or(0), shelf, c.bookId, c.userid.value_or(QString()), c.name.value_or(QString()), c.type,
            c.sort.value_or(0), c.icon.value_or(QString()), c.parentId.value_or(-1), c.level.value_or(1),
            c.editable.value_or(1) });
}

// The catalogue into a book that has no categories, once.
void seedShelf(Sql &db, qint64 bookId, const QString &userId, const QString &languageTag)
{
    const QString shelf = shelfOf(bookId, userId);
    if (db.one(QStringLiteral("SELECT 1 AS one FROM category_seeded WHERE shelf = ?"), { shelf }))
        return;
    db.exec(QStringLiteral("INSERT INTO category_seeded (shelf) VALUES (?)"), { shelf });
    if (db.one(QStringLiteral("SELECT 1 AS one FROM category WHERE shelf = ?"), { shelf })
        || catalogue().is_discarded())
        return;
    const std::vector<Category> roots = DefaultCategoryCatalogue::buildAll(catalogue(),
        DefaultCategoryCatalogue::languageOf(languageTag), userId, bookId,
        [&db] { return db.nextId(QStringLiteral("category"), CategoryCatalogue::kFirstCategoryId); });
    for (const Category &root : roots) {
        insert(db, root, shelf);
        if (root.subList)
            for (const Category &child : *root.subList)
                insert(db, child, shelf);
    }
}
} // namespace

void seedDefaultBook(Sql &db, const QString &userId, const QString &languageTag)
{
    seedShelf(db, -1, userId, languageTag);
}

void seedNewBook(Sql &db, qint64 bookId, const QString &userId, const QString &languageTag)
{
    seedShelf(db, bookId, userId, languageTag);
}

Json iconLibrary()
{
    static const Json icons = [] {
        Json out = Json::array();
        if (catalogue().is_discarded())
            return out;
        std::set<QString> seen;
        int n = 0;
        for (const Category &root : DefaultCategoryCatalogue::buildAll(catalogue(),
                 DefaultCategoryCatalogue::Language::SimplifiedChinese, QString(), -1,
                 [&n] { return qint64(++n); })) {
            auto add = [&](const Category &c, const QString &group) {
                const QString icon = c.icon.value_or(QString());
                if (icon.isEmpty() || !seen.insert(icon).second)
                    return;
                out.push_back(Json { { "icon", toStd(icon) }, { "name", toStd(c.name.value_or(QString())) },
                    { "groupname", toStd(group) } });
            };
            const QString group = root.name.value_or(QString());
            add(root, group);
            if (root.subList)
                for (const Category &child : *root.subList)
                    add(child, group);
        }
        return out;
    }();
    return icons;
}

} // namespace CategorySeed
