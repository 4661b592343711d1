/*
 * Moves bills recorded while signed out onto the signed-in user's categories, in two passes that
 * share matchOf. carryOwnCategories creates the person's unmatched categories on the server and
 * stores them locally. takeUserCategories then reads the category table afresh and rewrites the
 * category ids of the bills in one transaction. The first pass has to finish before the second, or
 * a category the person made can find no match and its bills go to the default category of their
 * type.
 */
#include "core/login/guest_bills.h"

#include "common/catalogue/default_category_catalogue.h"
#include "core/category/base_presenter.h"
#include "core/database/database.h"
#include "core/network/api/category_api.h"
#include "database/category_dao.h"

#include <QHash>

#include <algorithm>

namespace {

// None stands for an empty id, an id not in the list, or a category without a name.
std::optional<QString> nameOf(const std::vector<Category> &list, std::optional<qint64> id)
{
    for (const Category &c : list)
        if (c.id && id && *c.id == *id)
            return c.name;
    return std::nullopt;
}

std::optional<QString> entryOf(
    const Json &catalogue, const Category &c, int level, const std::optional<QString> &parentName)
{
    // With a null catalogue nothing has a shipped entry, so matchOf, whose catalogue defaults to
    // null, then compares by name alone.
    if (!c.name || catalogue.is_null())
        return std::nullopt;
    return DefaultCategoryCatalogue::entryOf(catalogue, c.type, level, *c.name, parentName);
}

struct Tried {
    std::vector<Category> guests; // the signed-out catalogue of the default book
    std::vector<Category> own; // the user's
    std::vector<qint64> used; // guest category ids the tried-out bills name
};

Tried readTried(SqlConnection &c, const QString &userId)
{
    Tried t;
    for (const Json &bill : c.rawQuery(QStringLiteral(
             "SELECT DISTINCT cateid FROM user_bill WHERE userid = '' AND bookid = -1 AND cateid > 0")))
        t.used.push_back(bill.value("cateid", qint64(0)));
    // Leaves both category lists empty, which the caller treats as nothing to carry.
    if (t.used.empty())
        return t;
    auto categoriesOf = [&](const QString &owner) {
        std::vector<Category> out;
        for (const Json &row :
            c.query(CategoryDao::kTable, QStringLiteral("userid = ? AND bookid = -1"), { owner }))
            if (auto cat = CategoryDao::read(row))
                out.push_back(*cat);
        return out;
    };
    t.guests = categoriesOf(BasePresenter::kLocalUserId);
    t.own = categoriesOf(userId);
    return t;
}

// The pointer goes into t.guests and stays valid only while that vector is unchanged;
// carryOwnCategories appends to t.own alone.
const Category *guestOf(const Tried &t, std::optional<qint64> id)
{
    for (const Category &g : t.guests)
        if (g.id && id && *g.id == *id)
            return &g;
    return nullptr;
}

// Whether the person made the category while trying out: the shipped
// catalogue has nothing of its type, level and name.
bool madeByThePerson(const Json &catalogue, const Tried &t, const Category &g)
{
    // A missing level counts as a root here, as it does in the matching. Only a subcategory is
    // looked up with its parent's name.
    const int level = g.level.value_or(1);
    const std::optional<QString> parent = level == 2 ? nameOf(t.guests, g.parentId) : std::nullopt;
    return !entryOf(catalogue, g, level, parent);
}

// The person's category made on the server in the user's default book
// (under `parentId` when above 0) and stored here; none when refused.
QCoro::Task<std::optional<Category>> makeOnServer(QString userId, Category guest, qint64 parentId)
{
    APIResult<Category> made = co_await CategoryAPI().submit(userId, std::optional<qint64>(-1), parentId, 0,
        guest.name.value_or(QString()), guest.icon.value_or(QString()), guest.type);
    if (!made.isSuccess() || !made.data)
        co_return std::nullopt;
    // A category that the server made but the local table did not accept counts as a failure,
    // because takeUserCategories finds categories only through that table.
    const bool saved = co_await CategoryDao().insertOrReplace(*made.data);
    co_return saved ? made.data : std::nullopt;
}

} // namespace

// Goes through the user's categories once, returning an exact match at once and remembering weaker
// candidates for the end. For a subcategory the answer can be a root: guest "Coffee" under "Food"
// gets the id of the user's "Food" when the user has no "Coffee" there.
std::optional<qint64> GuestBills::matchOf(const Category &guest,
    const std::optional<QString> &guestParentName, const std::vector<Category> &userCategories,
    const Json &catalogue)
{
    const int level = guest.level.value_or(1);
    const bool sub = level == 2;
    const std::optional<QString> guestEntry = entryOf(catalogue, guest, level, guestParentName);
    Category parent(guest.type);
    parent.name = guestParentName;
    const std::optional<QString> parentEntry
        = sub ? entryOf(catalogue, parent, 1, std::nullopt) : std::optional<QString>();
    std::optional<qint64> sameEntry;
    std::optional<qint64> parentMatch;
    std::optional<qint64> parentEntryMatch;
    for (const Category &c : userCategories) {
        if (c.type != guest.type || !c.id || !c.name)
            continue;
        const int cLevel = c.level.value_or(1);
        const std::optional<QString> cParent
            = cLevel == 2 ? nameOf(userCategories, c.parentId) : std::optional<QString>();
        // Only this match may end the loop early. The weaker ones wait, since an exact match can
        // still come later in the list.
        if (cLevel == level && c.name == guest.name && (!sub || cParent == guestParentName))
            return c.id;
        // Compares shipped entries instead of names, so the same category matches across
        // languages. The first one found is kept.
        if (guestEntry && !sameEntry && cLevel == level
            && entryOf(catalogue, c, cLevel, cParent) == guestEntry)
            sameEntry = c.id;
        if (sub && cLevel == 1) {
            if (c.name == guestParentName)
                parentMatch = c.id;
            else if (parentEntry && !parentEntryMatch
                && entryOf(catalogue, c, 1, std::nullopt) == parentEntry)
                parentEntryMatch = c.id;
        }
    }
    // The same category in another language is closer than the parent's root, so it goes first.
    // For a root guest both parent candidates are empty and the result is none.
    if (sameEntry)
        return sameEntry;
    return parentMatch ? parentMatch : parentEntryMatch;
}

QCoro::Task<int> GuestBills::carryOwnCategories(QString userId)
{
    const Json catalogue = DefaultCategoryCatalogue::shipped();
    auto read = DBProvider::db().run<Tried>([userId](SqlConnection &c) { return readTried(c, userId); });
    Tried t = co_await std::move(read);
    // With no categories of the user's own, matchOf would fail for everything and each category
    // the person made would be sent to the server, so this stops first.
    if (t.used.empty() || t.own.empty())
        co_return 0;
    // The person's own categories to make: those the bills use, and the
    // person's roots of the person's subcategories among them.
    std::vector<const Category *> roots;
    std::vector<const Category *> subs;
    // Compares addresses, which works because the pointers all lead into t.guests. It keeps a root
    // shared by two subcategories from being made twice.
    auto addOnce = [](std::vector<const Category *> &list, const Category *c) {
        if (std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    for (const qint64 id : t.used) {
        const Category *g = guestOf(t, id);
        // A subcategory whose parent already has a counterpart counts as matched, since matchOf
        // then returns that root. What passes here has neither.
        if (!g || !madeByThePerson(catalogue, t, *g)
            || matchOf(*g, nameOf(t.guests, g->parentId), t.own, catalogue))
            continue;
        if (g->level.value_or(1) != 2) {
            addOnce(roots, g);
            continue;
        }
        addOnce(subs, g);
        const Category *p = guestOf(t, g->parentId);
        // The parent may be used by no bill itself, yet the subcategory needs it on the server
        // first.
        if (p && madeByThePerson(catalogue, t, *p) && !matchOf(*p, std::nullopt, t.own, catalogue))
            addOnce(roots, p);
    }
    int made = 0;
    for (const Category *g : roots) {
        std::optional<Category> stored = co_await makeOnServer(userId, *g, 0);
        if (!stored)
            co_return made;
        // Added to the user's list so that the subcategory loop can find the new root and its
        // server id.
        t.own.push_back(std::move(*stored));
        ++made;
    }
    for (const Category *g : subs) {
        // Looks the parent up as a root of the same type, because the guest's parent id means
        // nothing on the server. If root "Bike" was just stored with id 90, its subcategory
        // "Tyres" is submitted under 90.
        Category parentRoot(g->type);
        parentRoot.name = nameOf(t.guests, g->parentId);
        parentRoot.level = 1;
        const std::optional<qint64> parentId = matchOf(parentRoot, std::nullopt, t.own, catalogue);
        if (!parentId)
            co_return made;
        std::optional<Category> stored = co_await makeOnServer(userId, *g, *parentId);
        if (!stored)
            co_return made;
        t.own.push_back(std::move(*stored));
        ++made;
    }
    co_return made;
}

QCoro::Task<int> GuestBills::takeUserCategories(QString userId)
{
    const QString guest = BasePresenter::kLocalUserId;
    const QString table = CategoryDao::kTable;
    const Json catalogue = DefaultCategoryCatalogue::shipped();
    return DBProvider::db().run<int>([userId, guest, table, catalogue](SqlConnection &c) {
        // The bills, both category lists and the updates share one transaction, so the mapping is
        // worked out from the same state it is written to.
        return c.transaction([&] {
            const auto bills = c.rawQuery(QStringLiteral(
                "SELECT id, cateid FROM user_bill WHERE userid = '' AND bookid = -1 AND cateid > 0"));
            if (bills.empty())
                return 0;
            auto categoriesOf = [&](const QString &owner) {
                std::vector<Category> out;
                for (const Json &row :
                    c.query(table, QStringLiteral("userid = ? AND bookid = -1"), { owner }))
                    if (auto cat = CategoryDao::read(row))
                        out.push_back(*cat);
                return out;
            };
            const std::vector<Category> guests = categoriesOf(guest);
            const std::vector<Category> own = categoriesOf(userId);
            if (own.empty())
                return 0; // nothing to point at yet: the bills stay as they are
            QHash<int, qint64> fallback; // type -> the user's default category
            // Takes the first root of each type whose editable flag is 0. A type without one has
            // no fallback, and its unmatched bills keep their category.
            for (const Category &cat : own)
                if (cat.id && cat.level.value_or(1) == 1 && cat.editable == 0 && !fallback.contains(cat.type))
                    fallback.insert(cat.type, *cat.id);
            // Guest category id to the user's, worked out once per id however many bills share it.
            // An empty result is stored as well, so a failed match is not tried again.
            QHash<qint64, std::optional<qint64>> mapped;
            int changed = 0;
            for (const Json &bill : bills) {
                const qint64 from = bill.value("cateid", qint64(0));
                if (!mapped.contains(from)) {
                    std::optional<qint64> to;
                    // An id that no guest category carries leaves `to` empty, without even the
                    // fallback, because its type is unknown.
                    for (const Category &g : guests)
                        if (g.id && *g.id == from) {
                            to = matchOf(g, nameOf(guests, g.parentId), own, catalogue);
                            if (!to && fallback.contains(g.type))
                                to = fallback.value(g.type);
                        }
                    mapped.insert(from, to);
                }
                const std::optional<qint64> to = mapped.value(from);
                // Skipped bills are not counted. With bills on 12, 12 and 40, where 12 maps to 305
                // and 40 to nothing, two rows are updated and the result is 2.
                if (!to || *to == from)
                    continue;
                changed += c.rawUpdate(QStringLiteral("UPDATE user_bill SET cateid = ? WHERE id = ?"),
                    { *to, bill.value("id", qint64(0)) });
            }
            return changed;
        });
    });
}
