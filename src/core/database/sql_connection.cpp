#include "core/database/sql_connection.h"
#include "database/period_sums_mark.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The bill table works its kind column out itself and refuses a value for
// it: a row read whole and written back leaves it out.
bool generatedColumn(const QString &table, const QString &column)
{
    return column == QLatin1String(DOVANE_BILL_ROW_KIND_COLUMN) && table == QLatin1String("user_bill");
}

QSqlQuery prepared(QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError::fromSql(q.lastError(), sql);
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw DbError::fromSql(q.lastError(), sql);
    return q;
}

// Resets a kept statement once its caller has read what it needs.
struct Reset {
    QSqlQuery &q;
    ~Reset() { q.finish(); }
};

QString whereClause(const QString &where)
{
    const QString trimmed = where.trimmed();
    return trimmed.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

} // namespace

void SqlConnection::checkIdentifier(const QString &name)
{
    // Names are checked once per thread instead of once per column of every
    // write; rows read from the wire may bring other keys, hence the bound.
    thread_local QSet<QString> checked;
    if (checked.size() > 4096)
        checked.clear();
    if (checked.contains(name))
        return;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("not a plain SQL identifier: " + name.toStdString());
    checked.insert(name);
}

QVariant SqlConnection::toSqlValue(const Json &v)
{
    if (v.is_null())
        return QVariant();
    if (v.is_boolean())
        return QVariant(qint64(v.get<bool>() ? 1 : 0));
    if (v.is_number_integer()) {
        if (v.is_number_unsigned())
            return QVariant(qint64(v.get<std::uint64_t>()));
        return QVariant(qint64(v.get<std::int64_t>()));
    }
    if (v.is_number_float())
        return QVariant(v.get<double>());
    if (v.is_string())
        return QVariant(fromStd(v.get<std::string>()));
    // Nested values are stored as their JSON text.
    return QVariant(dumpJsonText(v));
}

Json SqlConnection::fromSqlValue(const QVariant &v)
{
    if (v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
        return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return static_cast<std::int64_t>(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::Bool:
        return static_cast<std::int64_t>(v.toBool() ? 1 : 0);
    case QMetaType::QByteArray:
        return std::string(v.toByteArray().constData(), size_t(v.toByteArray().size()));
    default:
        return toStd(v.toString());
    }
}

QSqlQuery &SqlConnection::run(const QString &sql, const QVariantList &args)
{
    auto it = _statements.find(sql);
    // A call with another number of values than before gets the statement
    // anew, so it fails the way a fresh one would.
    if (it != _statements.end() && it->second.args != args.size()) {
        _statements.erase(it);
        it = _statements.end();
    }
    if (it == _statements.end()) {
        if (_statements.size() >= kKeptStatements) {
            auto oldest = _statements.begin();
            for (auto k = _statements.begin(); k != _statements.end(); ++k) {
                if (k->second.used < oldest->second.used)
                    oldest = k;
            }
            _statements.erase(oldest);
        }
        QSqlQuery q(_db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError::fromSql(q.lastError(), sql);
        ++_prepares;
        it = _statements.emplace(sql, Kept { std::move(q), args.size(), 0 }).first;
    }
    it->second.used = ++_uses;
    QSqlQuery &q = it->second.query;
    for (qsizetype i = 0; i < args.size(); ++i)
        q.bindValue(int(i), args[i]);
    if (!q.exec()) {
        const DbError error = DbError::fromSql(q.lastError(), sql);
        q.finish();
        forget(sql);
        throw error;
    }
    return q;
}

void SqlConnection::execute(const QString &sql, const QVariantList &args)
{
    Reset done { run(sql, args) };
}

QSqlQuery SqlConnection::cursor(const QString &sql, const QVariantList &args)
{
    return prepared(_db, sql, args);
}

std::vector<Json> SqlConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    QSqlQuery &q = run(sql, args);
    Reset done { q };
    std::vector<Json> rows;
    const QSqlRecord shape = q.record();
    std::vector<std::string> names;
    names.reserve(size_t(shape.count()));
    for (int i = 0; i < shape.count(); ++i)
        names.push_back(toStd(shape.fieldName(i)));
    while (q.next()) {
        Json row = Json::object();
        for (int i = 0; i < int(names.size()); ++i)
            row[names[size_t(i)]] = fromSqlValue(q.value(i));
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError(), sql);
    return rows;
}

std::vector<Json> SqlConnection::query(const QString &table, const QString &where, const QVariantList &args,
    const QString &orderBy, std::optional<int> limit)
{
    checkIdentifier(table);
    QString sql = QStringLiteral("SELECT * FROM ") + table + whereClause(where);
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit)
        sql += QStringLiteral(" LIMIT ") + QString::number(*limit);
    return rawQuery(sql, args);
}

qint64 SqlConnection::insert(const QString &table, const Json &row, bool orReplace)
{
    checkIdentifier(table);
    QStringList columns;
    QStringList marks;
    QVariantList args;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString column = fromStd(it.key());
        checkIdentifier(column);
        if (generatedColumn(table, column))
            continue;
        columns << column;
        marks << QStringLiteral("?");
        args << toSqlValue(it.value());
    }
    QString sql = QStringLiteral("INSERT ") + (orReplace ? QStringLiteral("OR REPLACE ") : QString())
        + QStringLiteral("INTO ") + table;
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
            + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QSqlQuery &q = run(sql, args);
    Reset done { q };
    const QVariant id = q.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

int SqlConnection::update(
    const QString &table, const Json &values, const QString &where, const QVariantList &args, bool orReplace)
{
    checkIdentifier(table);
    QStringList sets;
    QVariantList all;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString column = fromStd(it.key());
        checkIdentifier(column);
        if (generatedColumn(table, column))
            continue;
        sets << column + QStringLiteral(" = ?");
        all << toSqlValue(it.value());
    }
    if (sets.isEmpty())
        return 0;
    all << args;
    const QString sql = QStringLiteral("UPDATE ") + (orReplace ? QStringLiteral("OR REPLACE ") : QString())
        + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + whereClause(where);
    QSqlQuery &q = run(sql, all);
    Reset done { q };
    return q.numRowsAffected();
}

int SqlConnection::remove(const QString &table, const QString &where, const QVariantList &args)
{
    checkIdentifier(table);
    QSqlQuery &q = run(QStringLiteral("DELETE FROM ") + table + whereClause(where), args);
    Reset done { q };
    return q.numRowsAffected();
}

int SqlConnection::rawUpdate(const QString &sql, const QVariantList &args)
{
    QSqlQuery &q = run(sql, args);
    Reset done { q };
    return q.numRowsAffected();
}

int SqlConnection::userVersion()
{
    const auto rows = rawQuery(QStringLiteral("PRAGMA user_version"));
    if (rows.empty())
        throw DbError(QStringLiteral("no user_version"), QStringLiteral("PRAGMA user_version"), -1,
            DbError::Kind::Other);
    return int(rows.front().begin().value().get<std::int64_t>());
}

SqlConnection::Guard::Guard(SqlConnection &c, const char *begin)
    : _c(c)
{
    _c.execute(QString::fromLatin1(begin));
    ++_c._depth;
}

SqlConnection::Guard::~Guard()
{
    if (_done)
        return;
    --_c._depth;
    try {
        _c.execute(QStringLiteral("ROLLBACK"));
    } catch (const std::exception &e) {
        qWarning() << "回滚失败" << e.what();
    }
}

void SqlConnection::Guard::commit()
{
    _c.execute(QStringLiteral("COMMIT"));
    --_c._depth;
    _done = true;
}

sqlite3 *SqlConnection::sqliteHandle() const
{
    const QVariant v = _db.driver() ? _db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}
