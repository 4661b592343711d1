/*
 * Reads the signed-in user's tag groups, either as a list or singly by name. The list uses the
 * order defined by TagDao, so groups come in the same order here as in TagDao::listAllTags, which
 * is also where tags are attached to them.
 */
#include "database/tag_group_dao.h"

#include "core/session/session_context.h"
#include "database/dao_support.h"
#include "database/tag_dao.h"

const QString TagGroupDao::kTable = QStringLiteral("bill_tag_groups");

std::optional<TagGroup> TagGroupDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<TagGroup>(row, [](const Json &r) { return TagGroup::fromJson(r); });
}

QCoro::Task<std::vector<TagGroup>> TagGroupDao::listAllOfUser(std::function<bool(const TagGroup &)> filter)
{
    const QString userId = SessionContext::instance().loginUserId();
    return DBProvider::db().run<std::vector<TagGroup>>([=](SqlConnection &c) {
        std::vector<TagGroup> out;
        for (const Json &row :
            dao_support::listOn(c, kTable, { QStringLiteral("userid") }, { userId }, TagDao::orderCols())) {
            auto g = read(row);
            // The filter sees parsed groups and runs inside the database callback. It is tested
            // first because calling an empty std::function throws; an unset one lets all groups
            // through.
            if (g && (!filter || filter(*g)))
                out.push_back(std::move(*g));
        }
        return out;
    });
}

QCoro::Task<std::optional<TagGroup>> TagGroupDao::findByName(QString name)
{
    const QString userId = SessionContext::instance().loginUserId();
    return DBProvider::db().run<std::optional<TagGroup>>([=](SqlConnection &c) -> std::optional<TagGroup> {
        // User and name must both match, and one row at most is fetched.
        const auto rows = dao_support::listOn(
            c, kTable, { QStringLiteral("userid"), QStringLiteral("name") }, { userId, name }, {}, true, 1);
        return rows.empty() ? std::nullopt : read(rows.front());
    });
}
