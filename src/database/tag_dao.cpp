/*
 * Keeps tags and arranges them under their groups, which are stored in the table of TagGroupDao. A
 * tag points to its group through "groupid", and listAllTags joins the two in memory. Where the
 * signed-in user matters, the id is taken from the session before the database callback is queued,
 * so a call keeps to one user even if the session changes meanwhile. Changes that span several
 * rows or both tables share a transaction.
 */
#include "database/tag_dao.h"

#include "core/session/session_context.h"
#include "database/dao_support.h"
#include "database/tag_group_dao.h"

#include <QHash>

const QString TagDao::kTable = QStringLiteral("bill_tags8");

std::optional<Tag> TagDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<Tag>(row, [](const Json &r) { return Tag::fromJson(r); });
}

// Used for the tag table and the group table alike, so both need these two columns.
std::vector<OrderByCol> TagDao::orderCols()
{
    return { { QStringLiteral("sort"), true }, { QStringLiteral("createtime"), true } };
}

namespace {

// Rows that read() cannot turn into a tag are dropped, so the result can be shorter than `rows`.
std::vector<Tag> readTags(const std::vector<Json> &rows)
{
    std::vector<Tag> out;
    for (const Json &row : rows) {
        if (auto t = TagDao::read(row))
            out.push_back(std::move(*t));
    }
    return out;
}

} // namespace

QCoro::Task<QSet<QString>> TagDao::idsOfUser(QStringList ids, QString userId)
{
    // With no ids or no user nothing can match, so the answer is given without the database.
    if (ids.isEmpty() || userId.isEmpty())
        return ready<QSet<QString>>({});
    return DBProvider::db().run<QSet<QString>>([=](SqlConnection &c) {
        QSet<QString> own;
        for (const QString &id : ids) {
            // An id already found is not asked for again. [a, a, x] with a owned and x not takes
            // two queries and gives {a}.
            if (own.contains(id))
                continue;
            if (!c.query(kTable, QStringLiteral("id=? AND userid=?"), { id, userId }, QString(), 1).empty())
                own.insert(id);
        }
        return own;
    });
}

QCoro::Task<std::vector<TagGroup>> TagDao::listAllTags(
    std::optional<QString> keyword, int status, bool withTagList)
{
    const QString userId = SessionContext::instance().loginUserId();
    return DBProvider::db().run<std::vector<TagGroup>>([=](SqlConnection &c) {
        std::vector<TagGroup> groups;
        for (const Json &row : dao_support::listOn(
                 c, TagGroupDao::kTable, { QStringLiteral("userid") }, { userId }, orderCols())) {
            if (auto g = TagGroupDao::read(row)) {
                // Clears whatever tags came with the group's row, so the lists hold just the tags
                // read below. A group that no tag matches keeps `tags` unset.
                g->tags.reset();
                groups.push_back(std::move(*g));
            }
        }
        if (!withTagList)
            return groups;
        // Maps a group id to its place in `groups`, so a tag finds its group without a search
        // through the list.
        QHash<QString, size_t> byId;
        for (size_t i = 0; i < groups.size(); ++i)
            byId.insert(groups[i].id, i);

        // These items are whole SQL conditions, not column names, which is why listOn gets false
        // as its last argument below. `items` and `args` must grow in the same order, as the
        // placeholders are filled by position.
        QStringList items { QStringLiteral("userid=?") };
        QVariantList args { userId };
        // -1 stands for tags of any status.
        if (status != -1) {
            items << QStringLiteral("status=?");
            args << status;
        }
        if (keyword && !keyword->isEmpty()) {
            // ESCAPE names the backslash as escape character, so that a pattern can hold a literal
            // % or _: 5\% matches the text 5% and not 50.
            items << QStringLiteral("name LIKE ? ESCAPE '\\'");
            args << dao_support::likeContains(*keyword);
        }
        // Built when the first tag needs it and appended after the loop, so it comes last and is
        // absent when all tags have a group.
        std::optional<TagGroup> ungrouped;
        for (Tag &tag : readTags(dao_support::listOn(c, kTable, items, args, orderCols(), false))) {
            TagGroup *target = nullptr;
            // With g1 as the one stored group, a tag of g1 goes there. Tags with groupid null, ""
            // or g9 all share the ungrouped one.
            if (tag.groupid && !tag.groupid->isEmpty()) {
                const auto it = byId.constFind(*tag.groupid);
                if (it != byId.cend())
                    target = &groups[*it];
            }
            if (!target) {
                if (!ungrouped) {
                    ungrouped = TagGroup();
                    ungrouped->id = QString();
                    ungrouped->sort = 0;
                    ungrouped->createtime = 0;
                }
                target = &*ungrouped;
            }
            if (!target->tags)
                target->tags = QList<Tag>();
            target->tags->append(std::move(tag));
        }
        if (ungrouped)
            groups.push_back(std::move(*ungrouped));
        return groups;
    });
}

QCoro::Task<bool> TagDao::saveAllTags(std::vector<TagGroup> groups)
{
    const QString userId = SessionContext::instance().loginUserId();
    std::vector<Json> groupRows;
    std::vector<Json> tagRows;
    for (const TagGroup &g : groups) {
        // The ungrouped group that listAllTags adds has an empty id and no row of its own. It is
        // skipped here, while its tags are still saved below.
        if (!g.id.isEmpty())
            groupRows.push_back(g.toDbJson());
        if (g.tags) {
            for (const Tag &t : *g.tags)
                tagRows.push_back(t.toDbJson());
        }
    }
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        c.transaction([&] {
            // Old rows go first, so a group or a tag of this user that is missing from `groups` is
            // gone afterwards. The transaction keeps a failed save from leaving the tables
            // emptied.
            c.remove(TagGroupDao::kTable, QString(), {});
            dao_support::saveOn(c, TagGroupDao::kTable, groupRows);
            c.remove(kTable, QStringLiteral("userid=?"), { userId });
            dao_support::saveOn(c, kTable, tagRows);
        });
        return true;
    });
}

QCoro::Task<std::optional<Tag>> TagDao::findByName(QString name, std::optional<QString> groupId)
{
    const QString userId = SessionContext::instance().loginUserId();
    // A bound null never equals anything: an absent group matches no row.
    const QVariant group = groupId ? QVariant(*groupId) : QVariant();
    return DBProvider::db().run<std::optional<Tag>>([=](SqlConnection &c) -> std::optional<Tag> {
        // Name and group must both match, and at most one row is fetched.
        const auto rows = dao_support::listOn(c, kTable,
            { QStringLiteral("userid"), QStringLiteral("name"), QStringLiteral("groupid") },
            { userId, name, group }, {}, true, 1);
        return rows.empty() ? std::nullopt : read(rows.front());
    });
}

// Hands whole groups to saveAll with `sort` set to their position, so the other fields should be
// current as well. updateGroupSorts needs nothing but the ids.
QCoro::Task<> TagDao::updateGroupOrder(std::vector<TagGroup> groups)
{
    for (size_t i = 0; i < groups.size(); ++i)
        groups[i].sort = int(i);
    return TagGroupDao().saveAll(std::move(groups));
}

// Numbers the tags from 0 in the order given and saves them as whole records; updateTagSorts
// writes the position alone.
QCoro::Task<> TagDao::updateTagOrder(std::vector<Tag> tags)
{
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i].sort = int(i);
    return saveAll(std::move(tags));
}

QCoro::Task<std::vector<Tag>> TagDao::listByGroupId(std::optional<QString> groupId)
{
    const QString userId = SessionContext::instance().loginUserId();
    QStringList items;
    QVariantList args;
    bool equals = true;
    if (!groupId || groupId->isEmpty()) {
        // In SQL an equality never matches NULL, so both forms of "no group" are spelled out. The
        // OR does not fit the column-name form of listOn, hence `equals` is turned off.
        items = { QStringLiteral("userid=?"), QStringLiteral("(groupid is NULL OR groupid=?)") };
        args = { userId, QStringLiteral("") };
        equals = false;
    } else {
        // Plain column names here; listOn makes the equalities from them.
        items = { QStringLiteral("userid"), QStringLiteral("groupid") };
        args = { userId, *groupId };
    }
    return DBProvider::db().run<std::vector<Tag>>([=](SqlConnection &c) {
        return readTags(dao_support::listOn(c, kTable, items, args, orderCols(), equals));
    });
}

QCoro::Task<> TagDao::deleteGroup(TagGroup group)
{
    const QString userId = SessionContext::instance().loginUserId();
    const QString groupId = group.id;
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            c.remove(TagGroupDao::kTable, QStringLiteral("id= ? "), { groupId });
            // The tags stay and become ungrouped: null is one of the two values listByGroupId
            // looks for when given no group. Sharing the transaction keeps tags from pointing at a
            // group that is already gone.
            c.update(kTable, Json { { "groupid", nullptr } }, QStringLiteral(" userid=? AND groupid=? "),
                { userId, groupId });
        });
    });
}

namespace {
// Serves both tables, which share the columns "id", "userid" and "sort". An id of another user
// changes nothing but still uses up its position: [a, x, b] with a foreign x gives a 0 and b 2.
QCoro::Task<> updateSortsOf(QString table, QStringList ids)
{
    const QString userId = SessionContext::instance().loginUserId();
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < ids.size(); ++i)
                c.update(table, Json { { "sort", i } }, QStringLiteral("id = ? AND userid = ?"),
                    { ids[i], userId });
        });
    });
}
} // namespace

QCoro::Task<> TagDao::updateTagSorts(QStringList ids)
{
    return updateSortsOf(kTable, std::move(ids));
}

QCoro::Task<> TagDao::updateGroupSorts(QStringList ids)
{
    return updateSortsOf(TagGroupDao::kTable, std::move(ids));
}
