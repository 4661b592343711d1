#include "database/base_dao.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDao, "dovane.db.dao", QtInfoMsg)

namespace dao_sql {

QString generateWhereAndSQL(const WhereItems &items, bool whereEquals)
{
    if (!items)
        return QString();
    QString sql;
    for (const QString &item : *items) {
        if (sql.isEmpty())
            sql += QLatin1Char(' ') + item + (whereEquals ? QStringLiteral("=? ") : QStringLiteral(" "));
        else
            sql += QStringLiteral("AND ") + item
                + (whereEquals ? QStringLiteral("=? ") : QStringLiteral(" "));
    }
    return sql;
}

QString buildOrderSQL(const OrderCols &cols)
{
    if (!cols || cols->empty())
        return QString();
    QString sql;
    for (size_t i = 0; i < cols->size(); ++i) {
        sql += QLatin1Char(' ') + (*cols)[i].text();
        if (i + 1 < cols->size())
            sql += QLatin1Char(',');
    }
    return sql;
}

void logListAll(const QString &table, const WhereItems &items, const QVariantList &args, const QString &order)
{
    if (!lcDao().isDebugEnabled())
        return;
    qCDebug(lcDao).noquote() << "====listAll  " + table + " where="
                             << (items ? items->join(QLatin1Char(',')) : "null") << "  args=" << args
                             << " orderSQL=" + order;
}

void logDelete(const QString &table, const QString &pk, const QVariant &key)
{
    qCDebug(lcDao).noquote() << "====BaseDao.delete  " + table + " where=" + pk + "  args=" << key;
}

std::vector<Json> listRows(SqlConnection &c, const QString &table, const WhereItems &items,
    const QVariantList &args, const OrderCols &order, bool whereEquals, std::optional<int> limit)
{
    const QString orderSql = buildOrderSQL(order);
    logListAll(table, items, args, orderSql);
    return c.query(table, generateWhereAndSQL(items, whereEquals), args, orderSql, limit);
}

void saveRows(SqlConnection &c, const QString &table, const std::vector<Json> &rows, bool clearAllAtFirst)
{
    c.transaction([&] {
        if (clearAllAtFirst)
            c.remove(table, QString(), {});
        for (const Json &row : rows)
            c.insert(table, row, true);
    });
}

Json changedColumns(const Json &before, const Json &after)
{
    Json out = Json::object();
    for (auto it = after.begin(); it != after.end(); ++it) {
        const auto old = before.find(it.key());
        if (old == before.end() || *old != it.value())
            out[it.key()] = it.value();
    }
    return out;
}

bool deleteRowsByIds(SqlConnection &c, const QString &table, const QVariantList &ids)
{
    c.transaction([&] {
        for (const QVariant &id : ids)
            c.remove(table, QStringLiteral("id = ?"), { id });
    });
    return true;
}

} // namespace dao_sql
