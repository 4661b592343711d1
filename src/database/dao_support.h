#pragma once

#include "common/json/json.h"
#include "core/database/sql_connection.h"
#include "database/base_dao.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

// Helpers shared by the table-access classes. The `...On` functions run on
// the database thread inside a body, so one operation can read and write
// several tables in one round trip (and one transaction when it must).
namespace dao_support {

void logUnreadableRow(const char *why);

// A row read into a record, or none for a missing row and for one the
// record's reader refuses (a missing key, a value of the wrong kind).
template<typename T, typename Reader>
std::optional<T> readRecord(const std::optional<Json> &row, Reader &&reader)
{
    if (!row || !row->is_object())
        return std::nullopt;
    try {
        return std::optional<T>(reader(*row));
    } catch (const std::exception &e) {
        logUnreadableRow(e.what());
        return std::nullopt;
    }
}

template<typename T, typename Reader>
std::vector<T> readRecords(const std::vector<Json> &rows, Reader &&reader)
{
    std::vector<T> out;
    out.reserve(rows.size());
    for (const Json &row : rows) {
        if (auto r = readRecord<T>(row, reader))
            out.push_back(std::move(*r));
    }
    return out;
}

// `keyword` inside "%...%", its own wildcards escaped for "LIKE ? ESCAPE '\'".
QString likeContains(const QString &keyword);

// select with the base's where items and order.
std::vector<Json> listOn(SqlConnection &c, const QString &table, const QStringList &items,
    const QVariantList &args, const std::vector<OrderByCol> &order = {}, bool whereEquals = true,
    std::optional<int> limit = std::nullopt);
// insert or replace of every row, in one transaction (joining a running one).
void saveOn(SqlConnection &c, const QString &table, const std::vector<Json> &rows);

template<typename T> std::vector<Json> dbRows(const std::vector<T> &records)
{
    std::vector<Json> rows;
    rows.reserve(records.size());
    for (const T &r : records)
        rows.push_back(r.toDbJson());
    return rows;
}

// Integer or decimal text in a row; `def` otherwise.
qint64 rowInt(const Json &row, const char *key, qint64 def);
QString rowText(const Json &row, const char *key);

// Runs `each(inList, args)` for each slice of at most `perStatement` ids:
// `inList` is "(?,?,…)" for the slice and `args` its ids, so a long list
// stays within the statement's limit on bound values.
template<typename Id, typename F> void forEachIdSlice(const QList<Id> &ids, qsizetype perStatement, F &&each)
{
    for (qsizetype from = 0; from < ids.size(); from += perStatement) {
        const qsizetype n = std::min(perStatement, ids.size() - from);
        QVariantList args;
        args.reserve(n);
        QString inList = QStringLiteral("(");
        for (qsizetype i = 0; i < n; ++i) {
            inList += i ? QStringLiteral(",?") : QStringLiteral("?");
            args << QVariant(ids[from + i]);
        }
        inList += QLatin1Char(')');
        each(inList, args);
    }
}

} // namespace dao_support
