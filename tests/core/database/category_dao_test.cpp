/*
 * Checks how category rows become trees, which users can reach them and how saves replace them,
 * plus the keyword search over icons. The tests write raw rows with putRows, past the DAO's own
 * saving, then read through the DAO and reduce the trees to short strings with shape. Book -1 is
 * the default book, where each user sees their own categories; lists of other books are not
 * filtered by the row's user.
 */
#include "dao_test_support.h"
#include "database/category_dao.h"
#include "database/category_icon_dao.h"

namespace {

// Builds a raw row. Roots have level 1 and parent -1; a level 2 row carries its root's id as
// parent.
Json cat(
    qint64 id, const char *user, qint64 book, int type, int level, qint64 parent, int sort, int editable = 1)
{
    return Json { { "id", id }, { "name", "c" + std::to_string(id) }, { "type", type }, { "sort", sort },
        { "userid", user }, { "parentid", parent }, { "level", level }, { "editable", editable },
        { "bookid", book } };
}

// Writes each root as its id followed by its children's ids in list order, so root 1 with child 3
// gives "1/3". The ids are dereferenced unchecked, so each category passed in must have one.
QStringList shape(const std::vector<Category> &roots)
{
    QStringList out;
    for (const Category &r : roots) {
        QString s = QString::number(*r.id);
        if (r.subList)
            for (const Category &c : *r.subList)
                s += QLatin1Char('/') + QString::number(*c.id);
        out << s;
    }
    return out;
}

class CategoryDaoTest : public DbTestEnv {
protected:
    CategoryDao dao;
};

TEST_F(CategoryDaoTest, RowsBecomeTreesInOrder)
{
    putRows(CategoryDao::kTable,
        {
            cat(1, "u1", 7, 0, 1, -1, 2), // root A
            cat(2, "u2", 7, 0, 1, -1, 1), // root B, another member's
            cat(3, "u1", 7, 0, 2, 1, 0), // child of A
            cat(4, "u1", 7, 0, 2, -1, 0), // child without parent: wrong
            cat(5, "u1", 7, 0, 2, 42, 0), // child of a missing root
            cat(6, "u1", 7, 1, 1, -1, 0), // income root
        });
    // B leads with sort 1 against A's 2. Rows 4 and 5 vanish because neither -1 nor 42 is the id
    // of a root in the list, and row 6 has the other type.
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), 7, 0))), (QStringList { "2", "1/3" }));
    // Without a type both types are listed, and 6 comes first with sort 0. A user who owns none of
    // the rows gets the same trees.
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u9"), 7, std::nullopt))),
        (QStringList { "6", "2", "1/3" }));
}

TEST_F(CategoryDaoTest, DefaultBookCategoriesBelongToEachUser)
{
    putRows(CategoryDao::kTable,
        { cat(1, "u1", -1, 0, 1, -1, 0), cat(2, "u2", -1, 0, 1, -1, 0), cat(3, "u1", -1, 0, 1, -1, 1, 0),
            cat(4, "u2", -1, 0, 1, -1, 1, 0) });
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), -1, 0))), (QStringList { "1", "3" }));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), -1, std::nullopt))),
        (QStringList { "1", "3" }));
    // Of u2's two rows only 4 has editable 0, which makes it the default. Neither is of type 1, so
    // the next lookup finds nothing.
    EXPECT_EQ(awaitTask(dao.findDefaultCategory(QStringLiteral("u2"), -1, 0))->id, 4);
    EXPECT_FALSE(awaitTask(dao.findDefaultCategory(QStringLiteral("u2"), -1, 1)));
}

TEST_F(CategoryDaoTest, SaveNewListReplacesOneBookAndType)
{
    putRows(CategoryDao::kTable,
        { cat(1, "u1", 7, 0, 1, -1, 0), cat(2, "u1", 7, 1, 1, -1, 0), cat(3, "u1", 8, 0, 1, -1, 0) });
    Category root = *CategoryDao::read(cat(10, "u1", 7, 0, 1, -1, 0));
    root.subList = QList<Category> { *CategoryDao::read(cat(11, "u1", 7, 0, 2, 10, 0)) };
    // The book is not an argument of its own; the categories carry it. Row 1 (book 7, type 0) is
    // replaced, while row 2 differs in type and row 3 in book, so both stay.
    awaitTask(dao.saveNewList(QStringLiteral("u1"), { root }, 0, true));

    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), 7, 0))), (QStringList { "10/11" }));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), 7, 1))), (QStringList { "2" }));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), 8, 0))), (QStringList { "3" }));
    const auto children = awaitTask(dao.getSubList(QStringLiteral("u1"), 10));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].id, 11);

    // An empty list clears nothing.
    awaitTask(dao.saveNewList(QStringLiteral("u1"), {}, 0, true));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), 7, 0))), (QStringList { "10/11" }));
}

TEST_F(CategoryDaoTest, IconSearchTakesTheKeywordLiterally)
{
    putRows(QStringLiteral("category_icon"),
        { Json { { "name", "food_rice" }, { "icon", "a" } }, Json { { "name", "foodie" }, { "icon", "b" } },
            Json { { "name", "100%" }, { "icon", "c" } } });
    CategoryIconDao icons;
    auto names = [&](std::optional<QString> k) {
        QStringList out;
        for (const CategoryIcon &i : awaitTask(icons.getAll(k)))
            out << i.name.value_or(QString());
        return out;
    };
    EXPECT_EQ(names(std::nullopt).size(), 3);
    EXPECT_EQ(names(QStringLiteral("")).size(), 3);
    // The keyword may stand anywhere in the name, in any case.
    EXPECT_EQ(names(QStringLiteral("OOD")), (QStringList { "food_rice", "foodie" }));
    // As a LIKE wildcard the underscore would also match the "i" in "foodie".
    EXPECT_EQ(names(QStringLiteral("d_")), (QStringList { "food_rice" }));
    EXPECT_EQ(names(QStringLiteral("%")), (QStringList { "100%" }));
}

} // namespace

// Ids from outside the app (a payload, a link, a server reply) reach only
// what the user may use: their own default book's categories and those of
// books they own or are a member of.
TEST_F(CategoryDaoTest, OutsideIdsReachOnlyTheUsersCategories)
{
    // u1 is a member of u2's book 7, but has no part in book 8.
    putRows(QStringLiteral("user_book2"),
        { Json { { "bookid", 7 }, { "userid", "u2" }, { "memberid", "u1" }, { "name", "shared" } },
            Json { { "bookid", 8 }, { "userid", "u2" }, { "name", "not shared" } } });
    putRows(CategoryDao::kTable,
        { cat(1, "u1", -1, 0, 1, -1, 0), cat(2, "u2", -1, 0, 1, -1, 0), cat(3, "u2", 7, 0, 1, -1, 0),
            cat(4, "u2", 8, 0, 1, -1, 0) });
    // 1 is u1's own and 3 lies in the shared book. 2 is in another user's default book, 4 in book
    // 8, and 99 does not exist.
    const struct {
        qint64 id;
        bool found;
    } reads[] = { { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 99, false } };
    for (const auto &r : reads)
        EXPECT_EQ(awaitTask(dao.findByIdOfUser(r.id, QStringLiteral("u1"))).has_value(), r.found) << r.id;
    EXPECT_FALSE(awaitTask(dao.findByIdOfUser(1, QString())));

    // A reply's categories: only those the user may use are written, and none
    // replaces a stored row of someone else's.
    std::vector<Category> reply;
    for (const Json &row :
        { cat(10, "u1", -1, 0, 1, -1, 0), cat(11, "u2", -1, 0, 1, -1, 0), cat(12, "u2", 7, 0, 1, -1, 0),
            cat(13, "u1", 8, 0, 1, -1, 0), cat(2, "u1", -1, 0, 1, -1, 0), cat(4, "u1", 7, 0, 1, -1, 0) })
        reply.push_back(*CategoryDao::read(row));
    // The result counts the rows left out: 11 is in u2's default book, 13 in book 8, and 2 and 4
    // would overwrite stored rows that u1 may not use, though the reply gives them a user and book
    // that would pass. Only 10 and 12 are written.
    EXPECT_EQ(awaitTask(dao.saveAllOfUser(QStringLiteral("u1"), reply)), 4);
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), -1, 0))), (QStringList { "1", "10" }));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u2"), -1, 0))), (QStringList { "2" }));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u1"), 7, 0))), (QStringList { "3", "12" }));
    EXPECT_EQ(shape(awaitTask(dao.getListByType(QStringLiteral("u2"), 8, 0))), (QStringList { "4" }));
}
