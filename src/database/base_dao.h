#pragma once

#include "common/json/json.h"
#include "core/database/database.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

// One column of an ORDER BY clause.
struct OrderByCol {
    QString column;
    bool asc = true;
    QString text() const { return column + (asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")); }
};

using WhereItems = std::optional<QStringList>;
using OrderCols = std::optional<std::vector<OrderByCol>>;

namespace dao_sql {
// " a=? AND b=? " from column names, or " a>=? AND b<? " from conditions.
QString generateWhereAndSQL(const WhereItems &items, bool whereEquals);
QString buildOrderSQL(const OrderCols &cols);
void logListAll(
    const QString &table, const WhereItems &items, const QVariantList &args, const QString &order);
void logDelete(const QString &table, const QString &pk, const QVariant &key);

// Bodies run on the database thread.
std::vector<Json> listRows(SqlConnection &c, const QString &table, const WhereItems &items,
    const QVariantList &args, const OrderCols &order, bool whereEquals, std::optional<int> limit);
void saveRows(SqlConnection &c, const QString &table, const std::vector<Json> &rows, bool clearAllAtFirst);
// The columns of `after` whose values differ from `before`.
Json changedColumns(const Json &before, const Json &after);
bool deleteRowsByIds(SqlConnection &c, const QString &table, const QVariantList &ids);
} // namespace dao_sql

// Generic table access: a subclass names its table, its key column and how a
// row becomes a record; the base lists, looks up, saves and deletes. Rows
// are JSON objects keyed by column name (the records' database form). It
// catches no error: every failure of the database reaches the caller.
// Records cross to the database thread as row values, rows come back as
// values and are read into records on the caller's thread.
template<typename T> class BaseDao {
public:
    struct ListOptions {
        std::function<bool(const T &)> dbFilter {};
        std::optional<int> limit {};
        OrderCols orderCols {};
        bool whereEquals = true;
    };

    virtual ~BaseDao() = default;

    virtual QString getTableName() const = 0;
    virtual QString getPKName() const { return QStringLiteral("id"); }
    virtual std::optional<T> parseFromDB(const std::optional<Json> &row) const = 0;
    virtual Json toDbJson(const T &record) const
    {
        if constexpr (std::is_same_v<T, Json>)
            return record;
        else
            return record.toDbJson();
    }

    // A coroutine that parses the rows on this DAO once they are read: the
    // DAO must outlive the task (await it in the same statement, or keep it).
    QCoro::Task<std::vector<T>> listAll(
        WhereItems wheres = std::nullopt, QVariantList args = {}, ListOptions options = {})
    {
        auto raw = listAllRaw(
            std::move(wheres), std::move(args), options.orderCols, options.whereEquals, options.limit);
        const std::vector<Json> rows = co_await std::move(raw);
        co_return parseDB(rows, options.dbFilter);
    }

    // The operations below are not coroutines: each builds its statement
    // here, on the caller's thread, and returns the database task.
    QCoro::Task<std::vector<Json>> listAllRaw(WhereItems wheres, QVariantList args, OrderCols orderCols,
        bool whereEquals = true, std::optional<int> limit = std::nullopt)
    {
        const QString table = getTableName();
        return DBProvider::db().run<std::vector<Json>>([=](SqlConnection &c) {
            return dao_sql::listRows(c, table, wheres, args, orderCols, whereEquals, limit);
        });
    }

    std::vector<T> parseDB(
        const std::vector<Json> &rows, const std::function<bool(const T &)> &dbFilter = {}) const
    {
        std::vector<T> out;
        out.reserve(rows.size());
        for (const Json &row : rows) {
            auto record = parseFromDB(row);
            if (!record)
                continue;
            if (dbFilter && !dbFilter(*record))
                continue;
            out.push_back(std::move(*record));
        }
        return out;
    }

    QCoro::Task<std::optional<Json>> findItemById(std::optional<QVariant> key)
    {
        if (!key || key->isNull())
            return ready<std::optional<Json>>(std::nullopt);
        const QString table = getTableName();
        const QString where = getPKName() + QStringLiteral(" = ?");
        const QVariant k = *key;
        return DBProvider::db().run<std::optional<Json>>([=](SqlConnection &c) -> std::optional<Json> {
            auto rows = c.query(table, where, { k }, QString(), 1);
            if (rows.empty())
                return std::nullopt;
            return std::move(rows.front());
        });
    }

    virtual QCoro::Task<std::optional<T>> findById(QVariant key)
    {
        auto lookup = findItemById(std::move(key));
        const std::optional<Json> row = co_await std::move(lookup);
        co_return parseFromDB(row);
    }

    virtual QCoro::Task<bool> insertOrReplace(std::optional<T> record)
    {
        if (!record)
            return ready<bool>(false);
        const QString table = getTableName();
        const Json row = toDbJson(*record);
        // A failed statement throws; the row id itself may be negative (the
        // default book's is -1), so it says nothing about success.
        return DBProvider::db().run<bool>([=](SqlConnection &c) {
            c.insert(table, row, true);
            return true;
        });
    }

    QCoro::Task<bool> update(T record) { return insertOrReplace(std::move(record)); }

    // Clearing (when asked) and every insert are one transaction: a failing
    // insert leaves the table as it was.
    virtual QCoro::Task<> saveAll(std::vector<T> records, bool clearAllAtFirst = false)
    {
        if (records.empty() && !clearAllAtFirst)
            return ready();
        const QString table = getTableName();
        std::vector<Json> rows;
        rows.reserve(records.size());
        for (const T &r : records)
            rows.push_back(toDbJson(r));
        return DBProvider::db().run<void>(
            [=](SqlConnection &c) { dao_sql::saveRows(c, table, rows, clearAllAtFirst); });
    }

    QCoro::Task<int> deleteAll(
        WhereItems wheres = std::nullopt, QVariantList whereArgs = {}, bool whereEquals = true)
    {
        const QString table = getTableName();
        const QString where = dao_sql::generateWhereAndSQL(wheres, whereEquals);
        return DBProvider::db().run<int>([=](SqlConnection &c) { return c.remove(table, where, whereArgs); });
    }

    // Deletion by key (`delete` in the other layers' words).
    QCoro::Task<bool> deleteByKey(QVariant key)
    {
        const QString table = getTableName();
        const QString pk = getPKName();
        dao_sql::logDelete(table, pk, key);
        const QString where = pk + QStringLiteral("= ? ");
        return DBProvider::db().run<bool>(
            [=](SqlConnection &c) { return c.remove(table, where, { key }) > 0; });
    }

    // All in one transaction: a failing deletion undoes the others and the
    // error reaches the caller instead of a reported success.
    QCoro::Task<bool> deleteByIds(QVariantList ids)
    {
        if (ids.isEmpty())
            return ready<bool>(false);
        const QString table = getTableName();
        return DBProvider::db().run<bool>(
            [=](SqlConnection &c) { return dao_sql::deleteRowsByIds(c, table, ids); });
    }

    QCoro::Task<bool> updateFields(QVariant id, Json values)
    {
        const QString table = getTableName();
        return DBProvider::db().run<bool>([=](SqlConnection &c) {
            return c.update(table, values, QStringLiteral("id = ?"), { id }, true) > 0;
        });
    }

    QCoro::Task<int> updateFieldsBy(
        WhereItems wheres, QVariantList args, Json values, bool whereEquals = true)
    {
        const QString table = getTableName();
        const QString where = dao_sql::generateWhereAndSQL(wheres, whereEquals);
        return DBProvider::db().run<int>(
            [=](SqlConnection &c) { return c.update(table, values, where, args, false); });
    }

protected:
    // Reads the current row of `key`, lets `change` edit it as a record and
    // writes back only the columns that differ, in one transaction: a write
    // changes the fields it means to and never puts back a copy someone held.
    // `change` answers false to leave the row alone. Gives the record as it
    // now stands, none when the row is gone. `read` and `change` run on the
    // database thread and must hold nothing of the caller's.
    QCoro::Task<std::optional<T>> changeRecord(QVariant key,
        std::function<std::optional<T>(const std::optional<Json> &)> read, std::function<bool(T &)> change)
    {
        const QString table = getTableName();
        const QString where = getPKName() + QStringLiteral(" = ?");
        return DBProvider::db().run<std::optional<T>>([=](SqlConnection &c) {
            return c.transaction([&]() -> std::optional<T> {
                auto rows = c.query(table, where, { key }, QString(), 1);
                if (rows.empty())
                    return std::nullopt;
                std::optional<T> record = read(rows.front());
                if (!record)
                    return std::nullopt;
                const Json before = record->toDbJson();
                if (!change(*record))
                    return record;
                const Json values = dao_sql::changedColumns(before, record->toDbJson());
                if (!values.empty())
                    c.update(table, values, where, { key });
                return record;
            });
        });
    }

    template<typename R> static QCoro::Task<R> ready(R value) { co_return value; }
    static QCoro::Task<> ready() { co_return; }
};

// Plain row access to one table, for code that reads rows as they are.
class RowDao : public BaseDao<Json> {
public:
    explicit RowDao(QString table, QString pk = QStringLiteral("id"))
        : _table(std::move(table))
        , _pk(std::move(pk))
    {
    }
    QString getTableName() const override { return _table; }
    QString getPKName() const override { return _pk; }
    std::optional<Json> parseFromDB(const std::optional<Json> &row) const override { return row; }

private:
    QString _table;
    QString _pk;
};
