/*
 * Declares the access to stored tag groups, with one conversion from row to record behind all
 * reads.
 */
#pragma once

#include "common/records/tag.h"
#include "database/base_dao.h"

#include <functional>

// Tag groups ("bill_tag_groups"). "The user" is the signed-in user.
class TagGroupDao : public BaseDao<TagGroup> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<TagGroup> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // An unset filter keeps all groups; otherwise those it returns true for.
    QCoro::Task<std::vector<TagGroup>> listAllOfUser(std::function<bool(const TagGroup &)> filter = {});
    QCoro::Task<std::optional<TagGroup>> findByName(QString name);

    // Static, so TagDao can convert group rows without an instance.
    static std::optional<TagGroup> read(const std::optional<Json> &row);
};
