#pragma once

#include "bean/key_value.h"
#include "database/base_dao.h"

#include <QStringList>

// The small key-value cache ("key_value"). The table has no key constraint,
// so a save first drops the older rows of its key, and a look-up reads the
// newest row (files written before may hold several).
class KVDao : public BaseDao<KeyValue> {
public:
    static const QString kTable;
    static const QString kBookCoversKey; // "book_covers"
    static const QString kBookCoversRefresh; // "book_cover_refreshv2"

    QString getTableName() const override { return kTable; }
    QString getPKName() const override { return QStringLiteral("key"); }
    std::optional<KeyValue> parseFromDB(const std::optional<Json> &row) const override;

    QCoro::Task<std::optional<KeyValue>> findById(QVariant key) override;
    QCoro::Task<bool> insertOrReplace(std::optional<KeyValue> record) override;

    // The cover names fetched last; empty when none are stored.
    QCoro::Task<QStringList> loadBookCovers();
    // Stores a fetched cover list and marks the refresh time.
    QCoro::Task<bool> saveBookCovers(QStringList covers);
};
