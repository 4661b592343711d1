/*
 * Reads the icon library, whole or narrowed by name.
 */
#include "database/category_icon_dao.h"

#include "database/dao_support.h"

std::optional<CategoryIcon> CategoryIconDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<CategoryIcon>(
        row, [](const Json &r) { return CategoryIcon::fromJson(r); });
}

QCoro::Task<std::vector<CategoryIcon>> CategoryIconDao::getAll(std::optional<QString> keyword)
{
    if (!keyword || keyword->isEmpty())
        return listAll();
    // `whereEquals` is off because the item is a complete condition, not a column name to compare
    // for equality.
    return listAll(QStringList { QStringLiteral("name like ? ESCAPE '\\'") },
        { dao_support::likeContains(*keyword) }, { .whereEquals = false });
}
