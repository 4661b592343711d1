#pragma once

#include "common/json/json.h"
#include "core/database/db_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <map>
#include <vector>

struct sqlite3;

// The one connection as seen by a body running on the database thread.
// Every value is bound; table and column names must be plain identifiers
// from the code (checked, never taken from input). Every failure throws
// DbError naming the statement.
class SqlConnection {
public:
    explicit SqlConnection(QSqlDatabase db)
        : _db(std::move(db))
    {
    }

    // A statement without result.
    void execute(const QString &sql, const QVariantList &args = {});
    // A statement run forward-only, for callers that read its columns themselves.
    QSqlQuery cursor(const QString &sql, const QVariantList &args = {});
    // A statement's rows, each a map from column name to value.
    std::vector<Json> rawQuery(const QString &sql, const QVariantList &args = {});
    // select * from table [where] [order by] [limit].
    std::vector<Json> query(const QString &table, const QString &where = QString(),
        const QVariantList &args = {}, const QString &orderBy = QString(),
        std::optional<int> limit = std::nullopt);
    // insert [or replace] of one row map; gives the row id.
    qint64 insert(const QString &table, const Json &row, bool orReplace = true);
    // update of the given columns; gives the number of changed rows.
    int update(const QString &table, const Json &values, const QString &where, const QVariantList &args,
        bool orReplace = false);
    // delete; gives the number of deleted rows.
    int remove(const QString &table, const QString &where, const QVariantList &args);
    // A raw update or delete; gives the number of changed rows.
    int rawUpdate(const QString &sql, const QVariantList &args = {});

    bool inTransaction() const { return _depth > 0; }
    // The engine's own handle, for what QtSql does not offer; null when the
    // driver is not SQLite.
    sqlite3 *sqliteHandle() const;
    int userVersion();

    // Runs `work` in one transaction: committed when it returns, rolled back
    // when it throws. Inside a running transaction it simply joins it.
    template<typename F> auto transaction(F &&work, const char *begin = "BEGIN IMMEDIATE") -> decltype(work())
    {
        if (_depth > 0)
            return work();
        Guard guard(*this, begin);
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            guard.commit();
        } else {
            auto result = work();
            guard.commit();
            return result;
        }
    }

    // RAII guard: rolls back unless committed.
    class Guard {
    public:
        Guard(SqlConnection &c, const char *begin);
        ~Guard();
        void commit();
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        SqlConnection &_c;
        bool _done = false;
    };

    static void checkIdentifier(const QString &name);
    static QVariant toSqlValue(const Json &value);
    static Json fromSqlValue(const QVariant &value);

    QSqlDatabase &database() { return _db; }

    // Statements kept prepared, and how many times one was prepared anew.
    int cachedStatementCount() const { return int(_statements.size()); }
    int prepareCount() const { return _prepares; }

private:
    // Every statement but a cursor is prepared once per text and kept: a
    // save runs the same few statements again and again. A kept statement
    // is reset after each use, so it holds no lock between bodies.
    struct Kept {
        QSqlQuery query;
        qsizetype args = 0;
        quint64 used = 0;
    };
    static constexpr int kKeptStatements = 64;

    QSqlQuery &run(const QString &sql, const QVariantList &args);
    void forget(const QString &sql) { _statements.erase(sql); }

    QSqlDatabase _db;
    int _depth = 0;
    std::map<QString, Kept> _statements;
    quint64 _uses = 0;
    int _prepares = 0;
};
