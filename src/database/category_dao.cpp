/*
 * Turns flat category rows into two-level trees and back, checks which categories a user may use,
 * and moves bills off a deleted category. Trees are read by one path: a query ordered by level
 * feeds `buildTrees`, which hangs each child under a root already placed. Writes run inside a
 * transaction, so a failure part way leaves the table as it was.
 */
#include "database/category_dao.h"

#include "database/book_dao.h"
#include "database/dao_support.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QHash>

const QString CategoryDao::kTable = QStringLiteral("category");

std::optional<Category> CategoryDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<Category>(row, [](const Json &r) { return Category::fromJson(r); });
}

std::vector<Category> CategoryDao::buildTrees(const std::vector<Json> &rows)
{
    std::vector<Category> roots;
    // Maps a root's id to its position in `roots`. Positions stay valid when the vector grows,
    // where pointers or references would not.
    QHash<qint64, size_t> rootIndex;
    for (const Json &row : rows) {
        std::optional<Category> c = read(row);
        if (!c || !c->id)
            continue;
        const qint64 parent = c->parentId.value_or(-1);
        const int level = c->level.value_or(-1);
        if (level == 1 && parent == -1) {
            rootIndex.insert(*c->id, roots.size());
            roots.push_back(std::move(*c));
        } else if (level == 2 && parent > 0) {
            // Works only if the parent came earlier, which is why callers order by level. A child
            // with parent 7 is dropped without a log line when no root 7 has been placed.
            const auto it = rootIndex.constFind(parent);
            if (it == rootIndex.cend())
                continue;
            Category &root = roots[*it];
            if (!root.subList)
                root.subList = QList<Category>();
            root.subList->append(std::move(*c));
        } else {
            // Level and parent disagree, such as level 1 with parent 7 or level 2 with parent -1;
            // the row is logged and left out of the trees.
            qCDebug(lcDovane).noquote() << "==============WRONG CATEGORY:" << dumpJsonText(row);
        }
    }
    return roots;
}

QCoro::Task<std::vector<Category>> CategoryDao::getListByType(
    QString userId, qint64 bookId, std::optional<int> type)
{
    // Book -1 exists for every user, so its id alone would mix their categories; the user is added
    // to the condition there. A real book is matched by its id alone, whoever wrote the rows.
    QString where;
    QVariantList args;
    if (!type) {
        if (bookId != -1) {
            where = QStringLiteral("bookid =?");
            args = { bookId };
        } else {
            where = QStringLiteral("userid =? AND bookid=?");
            args = { userId, bookId };
        }
    } else if (bookId != -1) {
        where = QStringLiteral("bookid =? AND type=?");
        args = { bookId, *type };
    } else {
        where = QStringLiteral("userid =? AND bookid=? AND type=? ");
        args = { userId, bookId, *type };
    }
    return DBProvider::db().run<std::vector<Category>>([=](SqlConnection &c) {
        // `level` must come first for `buildTrees`; `sort` then orders siblings, and `id` settles
        // equal sorts.
        return buildTrees(c.query(kTable, where, args, QStringLiteral("level,sort,id")));
    });
}

QCoro::Task<std::optional<Category>> CategoryDao::findByIdOfUser(qint64 id, QString userId)
{
    if (userId.isEmpty())
        return ready<std::optional<Category>>(std::nullopt);
    // The two branches exclude each other: a row of book -1 needs the user's own id, any other row
    // needs a book the user owns or is a member of. The user id is bound once for the first and
    // twice for the second.
    const QString where = QStringLiteral("id=? AND ((bookid=-1 AND userid=?) OR (bookid<>-1 AND bookid IN "
                                         "(SELECT bookid FROM ")
        + BookDao::kTable + QStringLiteral(" WHERE userid=? OR memberid=?)))");
    return DBProvider::db().run<std::optional<Category>>([=](SqlConnection &c) -> std::optional<Category> {
        const auto rows = c.query(kTable, where, { id, userId, userId, userId }, QString(), 1);
        return rows.empty() ? std::nullopt : read(rows.front());
    });
}

QCoro::Task<int> CategoryDao::saveAllOfUser(QString userId, std::vector<Category> records)
{
    std::vector<std::pair<Category, Json>> items;
    for (Category &r : records) {
        // The row is built before the record is moved from; the record is kept beside it for the
        // checks.
        Json row = toDbJson(r);
        items.emplace_back(std::move(r), std::move(row));
    }
    return DBProvider::db().run<int>([=](SqlConnection &c) {
        // Tells whether the user may use a category, by the same rule as `findByIdOfUser`. With an
        // empty user id nothing passes, so every record is skipped.
        const auto usable = [&](const Category &cat) {
            if (userId.isEmpty())
                return false;
            if (cat.bookId == -1)
                return cat.userid == userId;
            return !c.query(BookDao::kTable, QStringLiteral("bookid=? AND (userid=? OR memberid=?)"),
                         { cat.bookId, userId, userId }, QString(), 1)
                        .empty();
        };
        return c.transaction([&] {
            int skipped = 0;
            for (const auto &[cat, row] : items) {
                std::optional<Category> stored;
                if (cat.id) {
                    // Read inside the transaction, so when an id occurs twice in the list, the
                    // second record is checked against the row the first one wrote.
                    const auto rows = c.query(kTable, QStringLiteral("id=?"), { *cat.id }, QString(), 1);
                    if (!rows.empty())
                        stored = read(rows.front());
                }
                // Both sides must pass. A record that names the user's own book but carries the id
                // of a row in someone else's book would otherwise replace that row.
                if (!cat.id || !usable(cat) || (stored && !usable(*stored))) {
                    ++skipped;
                    continue;
                }
                c.insert(kTable, row, true);
            }
            return skipped;
        });
    });
}

QCoro::Task<> CategoryDao::saveNewList(QString userId, std::vector<Category> roots, int type, bool clearFirst)
{
    std::vector<Json> rows;
    for (const Category &root : roots) {
        rows.push_back(root.toDbJson());
        if (root.subList) {
            for (const Category &child : *root.subList)
                rows.push_back(child.toDbJson());
        }
    }
    // An empty list never clears anything, since there is no first root to name the book.
    const bool clear = clearFirst && !roots.empty();
    const qint64 bookId = roots.empty() ? -1 : roots.front().bookId;
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            // Clearing is limited to one book and one type, so expense and income style lists can
            // be replaced separately; for book -1 only this user's rows go.
            if (clear) {
                if (bookId == -1)
                    c.remove(
                        kTable, QStringLiteral("userid=? AND bookid=? AND type=?"), { userId, bookId, type });
                else
                    c.remove(kTable, QStringLiteral("bookid=? AND type=?"), { bookId, type });
            }
            dao_support::saveOn(c, kTable, rows);
        });
    });
}

QCoro::Task<bool> CategoryDao::seedIfEmpty(QString userId, qint64 bookId, std::vector<Category> roots)
{
    std::vector<Json> rows;
    for (const Category &root : roots) {
        rows.push_back(root.toDbJson());
        // A root without children gives an empty list here, so only its own row is added.
        for (const Category &child : root.subList.value_or(QList<Category> {}))
            rows.push_back(child.toDbJson());
    }
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        return c.transaction([&] {
            // The check and the write in one body: nothing can add rows between them.
            if (!c.query(kTable, QStringLiteral("userid=? AND bookid=?"), { userId, bookId }, QString(), 1)
                     .empty())
                return false;
            dao_support::saveOn(c, kTable, rows);
            return true;
        });
    });
}

QCoro::Task<std::optional<Category>> CategoryDao::findDefaultCategory(QString userId, qint64 bookId, int type)
{
    // The default category is one stored with `editable` 0. The first such row that can be read is
    // returned, and none if there is no such row.
    QStringList items { QStringLiteral("bookid"), QStringLiteral("editable"), QStringLiteral("type") };
    QVariantList args { bookId, 0, type };
    if (bookId == -1) {
        items << QStringLiteral("userid");
        args << userId;
    }
    return DBProvider::db().run<std::optional<Category>>([=](SqlConnection &c) -> std::optional<Category> {
        for (const Json &row : dao_support::listOn(c, kTable, items, args)) {
            if (auto cat = read(row))
                return cat;
        }
        return std::nullopt;
    });
}

QCoro::Task<std::vector<Category>> CategoryDao::getSubList(QString userId, qint64 parentId)
{
    return DBProvider::db().run<std::vector<Category>>([=](SqlConnection &c) {
        std::vector<Category> out;
        for (const Json &row : c.query(kTable, QStringLiteral("userid =? AND parentid=? AND level=?"),
                 { userId, parentId, 2 }, QStringLiteral("sort,id"))) {
            if (auto cat = read(row); cat && cat->id)
                out.push_back(std::move(*cat));
        }
        return out;
    });
}

QCoro::Task<> CategoryDao::updateSorts(QList<qint64> ids)
{
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            // Ids 30, 10, 20 get sorts 0, 1, 2. One transaction keeps a failure from leaving a
            // half-numbered list.
            for (int i = 0; i < ids.size(); ++i)
                c.update(kTable, Json { { "sort", i } }, QStringLiteral("id = ?"), { ids[i] });
        });
    });
}

// Example with category 5 and new book 9: the user's bills in 5 all go to book 9, another member's
// bill already in book 9 only changes category, and that member's bill in book 3 keeps category 5.
QCoro::Task<int> CategoryDao::removeMovingBills(
    qint64 id, bool dropRow, qint64 newCateId, std::optional<qint64> newBookId, QString userId)
{
    const QString bills = QStringLiteral("user_bill");
    return DBProvider::db().run<int>([=](SqlConnection &c) {
        return c.transaction([&] {
            if (dropRow)
                c.remove(kTable, QStringLiteral("id = ?"), { id });
            if (!newBookId)
                return c.update(
                    bills, Json { { "cateid", newCateId } }, QStringLiteral("cateid = ?"), { id });
            // Other members' bills first: those already in the new book.
            int moved = c.update(bills, Json { { "cateid", newCateId } },
                QStringLiteral("cateid = ? AND bookid = ? AND userid <> ?"), { id, *newBookId, userId });
            // Moved bills show their new book's name, as the server gives it.
            Json move { { "cateid", newCateId }, { "bookid", *newBookId } };
            const auto book
                = c.query(BookDao::kTable, QStringLiteral("bookid = ?"), { *newBookId }, QString(), 1);
            // Without a text name to copy, `bookname` is left out of the update and the bills keep
            // the one they have.
            if (!book.empty() && book.front().contains("name") && book.front()["name"].is_string())
                move["bookname"] = book.front()["name"];
            // The first update excludes this user and this one takes only this user, so no bill is
            // counted twice in `moved`.
            moved += c.update(bills, move, QStringLiteral("cateid = ? AND userid = ?"), { id, userId });
            return moved;
        });
    });
}
