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

// The catalogue into a book that has no categories, once: its ids taken
// at once and its rows written in a few statements, so a registration's
// write is short (a crowd's registrations queue for it).
void seedShelf(Sql &db, qint64 bookId, const QString &userId, const QString &languageTag)
{
    const QString shelf = shelfOf(bookId, userId);
    if (db.one(QStringLiteral("SELECT 1 AS one FROM category_seeded WHERE shelf = ?"), { shelf }))
        return;
    db.exec(QStringLiteral("INSERT INTO category_seeded (shelf) VALUES (?)"), { shelf });
    if (db.one(QStringLiteral("SELECT 1 AS one FROM category WHERE shelf = ?"), { shelf })
        || catalogue().is_discarded())
        return;
    const DefaultCategoryCatalogue::Language language = DefaultCategoryCatalogue::languageOf(languageTag);
    qint64 count = 0;
    DefaultCategoryCatalogue::buildAll(catalogue(), language, userId, bookId, [&count] { return ++count; });
    if (count == 0)
        return;
    qint64 next = db.nextIds(QStringLiteral("category"), CategoryCatalogue::kFirstCategoryId, count);
    const std::vector<Category> roots = DefaultCategoryCatalogue::buildAll(
        catalogue(), language, userId, bookId, [&next] { return next++; });
    std::vector<const Category *> rows;
    for (const Category &root : roots) {
        rows.push_back(&root);
        if (root.subList)
            for (const Category &child : *root.subList)
                rows.push_back(&child);
    }
    forEachRun(rows.size(), [&](size_t at, size_t n) {
        QVariantList v;
        for (size_t i = at; i < at + n; ++i) {
            const Category &c = *rows[i];
            v << c.id.value_or(0) << shelf << c.bookId << c.userid.value_or(QString())
              << c.name.value_or(QString()) << c.type << c.sort.value_or(0) << c.icon.value_or(QString())
              << c.parentId.value_or(-1) << c.level.value_or(1) << c.editable.value_or(1);
        }
        db.exec(QStringLiteral("INSERT INTO category (id, shelf, bookid, userid, name, type, sort, icon, "
                               "parentid, level, editable) VALUES ")
                + rowPlaceholders(11, n),
            v);
    });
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
