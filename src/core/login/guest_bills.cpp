#include "core/login/guest_bills.h"

#include "core/category/base_presenter.h"
#include "core/database/database.h"
#include "database/category_dao.h"

#include <QHash>

namespace {

std::optional<QString> nameOf(const std::vector<Category> &list, std::optional<qint64> id)
{
    for (const Category &c : list)
        if (c.id && id && *c.id == *id)
            return c.name;
    return std::nullopt;
}

} // namespace

std::optional<qint64> GuestBills::matchOf(const Category &guest,
    const std::optional<QString> &guestParentName, const std::vector<Category> &userCategories)
{
    const bool sub = guest.level.value_or(1) == 2;
    std::optional<qint64> parentMatch;
    for (const Category &c : userCategories) {
        if (c.type != guest.type || !c.id || !c.name)
            continue;
        const int level = c.level.value_or(1);
        if (level == guest.level.value_or(1) && c.name == guest.name
            && (!sub || nameOf(userCategories, c.parentId) == guestParentName))
            return c.id;
        if (sub && level == 1 && c.name == guestParentName)
            parentMatch = c.id;
    }
    return parentMatch;
}

QCoro::Task<int> GuestBills::takeUserCategories(QString userId)
{
    const QString guest = BasePresenter::kLocalUserId;
    const QString table = CategoryDao::kTable;
    return DBProvider::db().run<int>([userId, guest, table](SqlConnection &c) {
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
            for (const Category &cat : own)
                if (cat.id && cat.level.value_or(1) == 1 && cat.editable == 0 && !fallback.contains(cat.type))
                    fallback.insert(cat.type, *cat.id);
            QHash<qint64, std::optional<qint64>> mapped;
            int changed = 0;
            for (const Json &bill : bills) {
                const qint64 from = bill.value("cateid", qint64(0));
                if (!mapped.contains(from)) {
                    std::optional<qint64> to;
                    for (const Category &g : guests)
                        if (g.id && *g.id == from) {
                            to = matchOf(g, nameOf(guests, g.parentId), own);
                            if (!to && fallback.contains(g.type))
                                to = fallback.value(g.type);
                        }
                    mapped.insert(from, to);
                }
                const std::optional<qint64> to = mapped.value(from);
                if (!to || *to == from)
                    continue;
                changed += c.rawUpdate(QStringLiteral("UPDATE user_bill SET cateid = ? WHERE id = ?"),
                    { *to, bill.value("id", qint64(0)) });
            }
            return changed;
        });
    });
}
