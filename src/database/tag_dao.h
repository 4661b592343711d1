#pragma once

#include "common/records/tag.h"
#include "database/base_dao.h"

#include <QSet>

// The user's tags ("bill_tags8"). "The user" is the signed-in user.
class TagDao : public BaseDao<Tag> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    std::optional<Tag> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // "sort" then "createtime", both ascending.
    static std::vector<OrderByCol> orderCols();

    // The user's groups, each with its matching tags, then one ungrouped
    // group (id "") for tags of no stored group, when there are such tags.
    QCoro::Task<std::vector<TagGroup>> listAllTags(
        std::optional<QString> keyword = std::nullopt, int status = -1, bool withTagList = true);
    // Replaces every stored group and the user's tags, in one transaction.
    QCoro::Task<bool> saveAllTags(std::vector<TagGroup> groups);
    QCoro::Task<std::optional<Tag>> findByName(QString name, std::optional<QString> groupId);
    // Those of `ids` that are tags of `userId` (for ids from outside the app).
    QCoro::Task<QSet<QString>> idsOfUser(QStringList ids, QString userId);
    QCoro::Task<> updateGroupOrder(std::vector<TagGroup> groups);
    QCoro::Task<> updateTagOrder(std::vector<Tag> tags);
    // A new order: each id's "sort" becomes its position, nothing else
    // changes; one transaction.
    QCoro::Task<> updateTagSorts(QStringList ids);
    QCoro::Task<> updateGroupSorts(QStringList ids);
    // None or "": the ungrouped tags.
    QCoro::Task<std::vector<Tag>> listByGroupId(std::optional<QString> groupId);
    // Deletes the group and takes the user's tags out of it, in one
    // transaction.
    QCoro::Task<> deleteGroup(TagGroup group);

    static std::optional<Tag> read(const std::optional<Json> &row);
};
