#include "core/snyc/pull/pulled_page_writer.h"

#include "core/database/database.h"
#include "core/database/db_error.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace {
// Well under the bound variables SQLite allows per statement.
constexpr int kIdsPerQuery = 500;

QSet<qint64> unpushedIds(SqlConnection &c, const QList<qint64> &ids)
{
    QSet<qint64> out;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerQuery) {
        const qsizetype n = std::min<qsizetype>(kIdsPerQuery, ids.size() - start);
        QStringList marks;
        QVariantList args;
        for (qsizetype i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            args << ids[start + i];
        }
        const QString sql = QStringLiteral("SELECT id FROM ") + QLatin1String(PulledPageWriter::kBillTable) +
                            QStringLiteral(" WHERE (status = 0 OR status = 2) AND id IN (") +
                            marks.join(QLatin1Char(',')) + QLatin1Char(')');
        for (const Json &row : c.rawQuery(sql, args))
            out.insert(row["id"].get<qint64>());
    }
    return out;
}
} // namespace

void PulledPageWriter::insertRows(SqlConnection &c, const QString &table, const std::vector<Json> &rows)
{
    SqlConnection::checkIdentifier(table);
    std::map<std::string, QSqlQuery> statements; // by the joined key list
    for (const Json &row : rows) {
        std::string keys;
        for (auto it = row.begin(); it != row.end(); ++it)
            keys += it.key() + ',';
        auto found = statements.find(keys);
        if (found == statements.end()) {
            QStringList columns;
            QStringList marks;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QString column = fromStd(it.key());
                SqlConnection::checkIdentifier(column);
                columns << column;
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (") +
                                columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                marks.join(QLatin1Char(',')) + QLatin1Char(')');
            QSqlQuery q(c.database());
            if (!q.prepare(sql))
                throw DbError::fromSql(q.lastError(), sql);
            found = statements.emplace(keys, std::move(q)).first;
        }
        QSqlQuery &q = found->second;
        int i = 0;
        for (auto it = row.begin(); it != row.end(); ++it)
            q.bindValue(i++, SqlConnection::toSqlValue(it.value()));
        if (!q.exec())
            throw DbError::fromSql(q.lastError(), q.lastQuery());
    }
}

std::vector<qint64> PulledPageWriter::writeBody(SqlConnection &c, const SyncResultPull &page)
{
    return c.transaction([&] {
        QList<qint64> touched;
        if (page.changes)
            for (const Bill &b : *page.changes)
                touched << b.id;
        if (page.deletes)
            touched << *page.deletes;
        const QSet<qint64> keep = unpushedIds(c, touched);

        std::vector<Json> billRows;
        std::vector<Json> categoryRows;
        QSet<qint64> categoriesSeen;
        if (page.changes) {
            billRows.reserve(size_t(page.changes->size()));
            for (Bill b : *page.changes) {
                if (keep.contains(b.id))
                    continue;
                b.clearCategoryIfNotNeeded();
                if (b.category && b.category->id && !categoriesSeen.contains(*b.category->id)) {
                    categoriesSeen.insert(*b.category->id);
                    categoryRows.push_back(b.category->toDbJson());
                }
                billRows.push_back(b.toDbJson());
            }
        }
        insertRows(c, QLatin1String(kBillTable), billRows);
        insertRows(c, QLatin1String(kCategoryTable), categoryRows);

        if (page.deletes) {
            QSqlQuery q(c.database());
            const QString sql = QStringLiteral("DELETE FROM ") + QLatin1String(kBillTable) +
                                QStringLiteral(" WHERE id = ?");
            if (!q.prepare(sql))
                throw DbError::fromSql(q.lastError(), sql);
            for (qint64 id : *page.deletes) {
                if (keep.contains(id))
                    continue;
                q.bindValue(0, id);
                if (!q.exec())
                    throw DbError::fromSql(q.lastError(), sql);
            }
        }

        if (page.categories) {
            std::vector<Json> rows;
            for (const Category &cat : *page.categories)
                if (cat.id)
                    rows.push_back(cat.toDbJson());
            insertRows(c, QLatin1String(kCategoryTable), rows);
        }
        return std::vector<qint64>(keep.begin(), keep.end());
    });
}

QCoro::Task<> PulledPageWriter::write(SyncResultPull page)
{
    return DBProvider::db().run<void>([page = std::move(page)](SqlConnection &c) { writeBody(c, page); });
}
