/*
 * Does the plain work behind the table-access classes: building LIKE patterns, passing lists and
 * saves on to dao_sql with a connection the caller already holds, and taking single fields out of
 * row maps.
 */
#include "database/dao_support.h"

#include "common/json/json_field.h"

#include <QLoggingCategory>

// The category starts at info level, so skipped rows show up only when logging rules turn its
// debug output on.
Q_LOGGING_CATEGORY(lcDaoRows, "dovane.db.rows", QtInfoMsg)

namespace dao_support {

void logUnreadableRow(const char *why)
{
    qCDebug(lcDaoRows) << "unreadable row skipped:" << why;
}

QString likeContains(const QString &keyword)
{
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    for (const QChar ch : keyword) {
        // The backslash is escaped too, or one in the keyword would act on the character after it:
        // 50%_a becomes %50\%\_a%.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

std::vector<Json> listOn(SqlConnection &c, const QString &table, const QStringList &items,
    const QVariantList &args, const std::vector<OrderByCol> &order, bool whereEquals,
    std::optional<int> limit)
{
    return dao_sql::listRows(c, table, items, args, order, whereEquals, limit);
}

void saveOn(SqlConnection &c, const QString &table, const std::vector<Json> &rows)
{
    if (rows.empty())
        return;
    dao_sql::saveRows(c, table, rows, false);
}

qint64 rowInt(const Json &row, const char *key, qint64 def)
{
    const auto it = row.find(key);
    // An absent key and a stored NULL both give `def`.
    if (it == row.end() || it->is_null())
        return def;
    return parseAsInt(*it, def);
}

QString rowText(const Json &row, const char *key)
{
    return jsonString(row, key);
}

} // namespace dao_support
