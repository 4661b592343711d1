#include "database/bill_dao.h"

#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "core/database/db_schema.h"
#include "core/session/session_context.h"
#include "database/bill_row_guard.h"
#include "database/period_bill_cache.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <iterator>
#include <map>

Q_LOGGING_CATEGORY(lcBillDao, "dovane.db.bill", QtInfoMsg)

namespace {

const QString kTable = QStringLiteral("user_bill");
const QString kCategoryTable = QStringLiteral("category");

QVariantList toVariants(const QList<qint64> &ids)
{
    QVariantList out;
    out.reserve(ids.size());
    for (qint64 id : ids)
        out << QVariant(id);
    return out;
}

// The categories the bills carry, the first bill of an id winning.
std::vector<Json> carriedCategoryRows(const std::vector<Bill> &bills)
{
    std::vector<Json> rows;
    QSet<qint64> seen;
    for (const Bill &b : bills) {
        if (!b.category || !b.category->id)
            continue;
        if (seen.contains(*b.category->id))
            continue;
        seen.insert(*b.category->id);
        rows.push_back(b.category->toDbJson());
    }
    return rows;
}

void writeBills(SqlConnection &c, const std::vector<Json> &billRows, const std::vector<Json> &categoryRows)
{
    c.transaction([&] {
        for (const Json &row : billRows) {
            if (isStorableBillRow(row))
                c.insert(kTable, row, true);
            else
                qWarning() << "bill without a real id not stored";
        }
        for (const Json &row : categoryRows)
            c.insert(kCategoryTable, row, true);
    });
}

std::vector<Json> billRowsOf(std::vector<Bill> &bills)
{
    std::vector<Json> rows;
    rows.reserve(bills.size());
    for (Bill &b : bills) {
        b.clearCategoryIfNotNeeded();
        rows.push_back(b.toDbJson());
    }
    return rows;
}

// The link of one id field of an extra: moved when it names `oldId`.
bool moveIdField(Json &extra, const char *key, qint64 oldId, qint64 newId)
{
    if (!extra.contains(key) || extra[key].is_null())
        return false;
    if (parseAsInt(extra[key], 0) != oldId)
        return false;
    extra[key] = extra[key].is_string() ? Json(std::to_string(newId)) : Json(newId);
    return true;
}

// The key of one id-to-amount map of an extra, renamed in place (order kept).
bool moveIdKey(Json &extra, const char *key, qint64 oldId, qint64 newId)
{
    if (!extra.contains(key) || !extra[key].is_object())
        return false;
    const std::string oldKey = std::to_string(oldId);
    Json &map = extra[key];
    if (!map.contains(oldKey))
        return false;
    Json renamed = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        renamed[it.key() == oldKey ? std::to_string(newId) : it.key()] = it.value();
    map = std::move(renamed);
    return true;
}

// Gives a conflicting bill its fresh id and makes every refund and
// reimbursement link to the old id follow it. A bill whose link changed is
// changed locally, so a synced one becomes pending again.
void moveBillId(SqlConnection &c, qint64 oldId, qint64 newId)
{
    if (c.update(kTable, Json { { "id", newId } }, QStringLiteral("id = ?"), { oldId }, true) <= 0)
        return;
    const QString needle = QStringLiteral("%") + QString::number(oldId) + QStringLiteral("%");
    const auto rows = c.rawQuery(
        QStringLiteral("SELECT id, status, extra FROM user_bill WHERE extra LIKE ?"), { needle });
    for (const Json &row : rows) {
        if (!row["extra"].is_string())
            continue;
        Json extra = parseJsonOrDiscarded(fromStd(row["extra"].get<std::string>()));
        if (!extra.is_object())
            continue;
        bool moved = false;
        for (const char *key : { "refundid", "refundsid", "bxsid" })
            moved = moveIdField(extra, key, oldId, newId) || moved;
        for (const char *key : { "rfds", "bxs" })
            moved = moveIdKey(extra, key, oldId, newId) || moved;
        if (!moved)
            continue;
        Json values = Json::object();
        values["extra"] = toStd(dumpJsonText(extra));
        if (row["status"].is_number_integer()
            && row["status"].get<std::int64_t>() == BillDao::kStatusSynced) {
            values["status"] = BillDao::kStatusChanged;
            values["updatetime"] = nowSeconds();
        }
        c.update(kTable, values, QStringLiteral("id = ?"), { SqlConnection::toSqlValue(row["id"]) });
    }
}

// Well under the bound variables SQLite allows in one statement.
constexpr int kIdsPerQuery = 500;

// The sync status and edit time of each stored row among `ids`.
struct LocalRow {
    qint64 status = 0;
    qint64 editTime = 0;
};
QHash<qint64, LocalRow> localRows(SqlConnection &c, const QList<qint64> &ids)
{
    QHash<qint64, LocalRow> out;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerQuery) {
        const qsizetype n = std::min<qsizetype>(kIdsPerQuery, ids.size() - start);
        QStringList marks;
        QVariantList args;
        for (qsizetype i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            args << ids[start + i];
        }
        const QString sql = QStringLiteral("SELECT id, status, updatetime FROM user_bill WHERE id IN (")
            + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        for (const Json &row : c.rawQuery(sql, args))
            out.insert(parseAsInt(row["id"], 0),
                LocalRow { parseAsInt(row["status"], qint64(BillDao::kStatusSynced)),
                    parseAsInt(row["updatetime"], 0) });
    }
    return out;
}

// Deletions made here and accepted by the server, by bill id with their
// edit time, in the database's small key-value table: a pulled copy older
// than the deletion (pushed by a device that had not seen it) is deleted
// again instead of coming back.
const QString kKeyValueTable = QStringLiteral("key_value");
const QString kTombstonePrefix = QStringLiteral("bill_deleted:");
constexpr int kTombstonesKept = 5000;

QString tombstoneKey(qint64 id)
{
    return kTombstonePrefix + QString::number(id);
}

// Every recorded deletion, read once per page (the table has no index).
QHash<qint64, qint64> tombstones(SqlConnection &c)
{
    QHash<qint64, qint64> out;
    const auto rows = c.rawQuery(QStringLiteral("SELECT key, value FROM key_value WHERE key LIKE ?"),
        { kTombstonePrefix + QLatin1Char('%') });
    for (const Json &row : rows) {
        if (!row["key"].is_string())
            continue;
        bool ok = false;
        const qint64 id = QString::fromStdString(row["key"].get<std::string>())
                              .mid(kTombstonePrefix.size())
                              .toLongLong(&ok);
        const qint64 time = parseAsInt(row["value"], qint64(-1));
        if (ok && time >= 0)
            out.insert(id, time);
    }
    return out;
}

void recordTombstones(SqlConnection &c, const QList<std::pair<qint64, qint64>> &deleted)
{
    if (deleted.isEmpty())
        return;
    for (const auto &[id, time] : deleted) {
        c.execute(QStringLiteral("DELETE FROM key_value WHERE key = ?"), { tombstoneKey(id) });
        c.execute(QStringLiteral("INSERT INTO key_value (key, value) VALUES (?, ?)"),
            { tombstoneKey(id), QString::number(time) });
    }
    // Bounded: the oldest go first.
    c.execute(QStringLiteral("DELETE FROM key_value WHERE key LIKE ? AND rowid NOT IN (SELECT rowid FROM "
                             "key_value WHERE key LIKE ? ORDER BY CAST(value AS INTEGER) DESC LIMIT ?)"),
        { kTombstonePrefix + QLatin1Char('%'), kTombstonePrefix + QLatin1Char('%'), kTombstonesKept });
}

// One statement prepared once and run for many rows (a pulled page holds
// hundreds of bills of the same shape).
class PreparedStatement {
public:
    PreparedStatement(SqlConnection &c, const QString &sql)
        : _q(c.database())
    {
        if (!_q.prepare(sql))
            throw DbError::fromSql(_q.lastError(), sql);
    }
    void run(const QVariantList &args)
    {
        for (int i = 0; i < args.size(); ++i)
            _q.bindValue(i, args[i]);
        if (!_q.exec())
            throw DbError::fromSql(_q.lastError(), _q.lastQuery());
    }

private:
    QSqlQuery _q;
};

// Inserts or replaces rows; rows with the same key set share one statement.
template<typename Row>
void insertRows(SqlConnection &c, const QString &table, const std::vector<Row> &rows,
    std::map<std::string, PreparedStatement> &statements)
{
    auto rowOf = [](const Row &r) -> const Json & {
        if constexpr (std::is_pointer_v<Row>)
            return *r;
        else
            return r;
    };
    SqlConnection::checkIdentifier(table);
    for (const Row &r : rows) {
        const Json &row = rowOf(r);
        std::string keys;
        QVariantList args;
        for (auto it = row.begin(); it != row.end(); ++it) {
            keys += it.key() + ',';
            args << SqlConnection::toSqlValue(it.value());
        }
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
            const QString sql = QStringLiteral("INSERT OR REPLACE INTO ") + table + QStringLiteral(" (")
                + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
                + QLatin1Char(')');
            found = statements.emplace(keys, PreparedStatement(c, sql)).first;
        }
        found->second.run(args);
    }
}

template<typename Row> void insertRows(SqlConnection &c, const QString &table, const std::vector<Row> &rows)
{
    std::map<std::string, PreparedStatement> statements;
    insertRows(c, table, rows, statements);
}

// The columns of a bill row, in the order toDbJson writes them.
const char *const kBillRowColumns[] = { "id", "userid", "bookid", "type", "remark", "money", "status",
    "cateid", "time", "createtime", "updatetime", "assetid", "fromid", "targetid", "extra", "fromact",
    "targetact", "packid", "platform", "username", "bookname", "images" };
constexpr int kBillRowColumnCount = int(std::size(kBillRowColumns));

// A text as its JSON form writes it: through UTF-8, so a null text is an
// empty one (a null QString would be bound as NULL).
bool plainText(const QString &s)
{
    return QStringView(s).isValidUtf16();
}
QVariant textValue(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}
QVariant textValue(const std::optional<QString> &s)
{
    return s ? textValue(*s) : QVariant();
}

// One pulled bill ready for its row: the values bound straight from the
// fields, or its JSON form where those would differ.
struct PulledRow {
    qint64 id = 0;
    qint64 editTime = 0;
    std::optional<QVariantList> values;
    Json row;
};

// Writes bill rows in the order given: straight values many rows to a
// statement, JSON forms through a statement of their keys. The partial
// indexes' IN lists build their small tables once per statement run, which
// one row to a statement pays per bill; so rows with straight values wait
// here until a statement's worth has come. `flush` writes what waits: before
// any other statement of the body touches the bills, and at the end.
class BillRowWriter {
public:
    // The statement sizes, largest first; the connection keeps each prepared.
    // 2,200 values at most, well within the engine's bound since 3.32.
    static constexpr int kStatementRows[] = { 100, 10, 1 };

    explicit BillRowWriter(SqlConnection &c)
        : _c(c)
    {
        _waiting.reserve(kStatementRows[0] * kBillRowColumnCount);
    }
    void write(const PulledRow &r)
    {
        if (!r.values) {
            flush();
            const std::vector<const Json *> one { &r.row };
            insertRows(_c, kTable, one, _byKeys);
            return;
        }
        _waiting << *r.values;
        if (++_rows == kStatementRows[0])
            flush();
    }
    void flush()
    {
        int at = 0;
        for (size_t size = 0; size < std::size(kStatementRows); ++size) {
            const int n = kStatementRows[size];
            for (; _rows - at >= n; at += n)
                _c.execute(insertSql(size),
                    _waiting.mid(qsizetype(at) * kBillRowColumnCount, qsizetype(n) * kBillRowColumnCount));
        }
        _waiting.clear();
        _rows = 0;
    }

private:
    static const QString &insertSql(size_t size)
    {
        static const std::vector<QString> statements = [] {
            QStringList columns;
            for (const char *column : kBillRowColumns)
                columns << QLatin1String(column);
            const QString row = QLatin1Char('(')
                + QStringList(kBillRowColumnCount, QStringLiteral("?")).join(QLatin1Char(','))
                + QLatin1Char(')');
            std::vector<QString> out;
            for (int n : kStatementRows)
                out.push_back(QStringLiteral("INSERT OR REPLACE INTO ") + kTable + QStringLiteral(" (")
                    + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES ")
                    + QStringList(n, row).join(QLatin1Char(',')));
            return out;
        }();
        return statements[size];
    }

    SqlConnection &_c;
    QVariantList _waiting;
    int _rows = 0;
    std::map<std::string, PreparedStatement> _byKeys;
};

// The row's bill in its written form, or none when the row is gone or
// cannot be read.
std::optional<Json> storedForm(SqlConnection &c, qint64 id)
{
    const auto rows = c.query(kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
    if (rows.empty())
        return std::nullopt;
    const auto bill = BillDao().parseFromDB(rows.front());
    if (!bill)
        return std::nullopt;
    return bill->toDbJson();
}

bool markSynced(
    SqlConnection &c, qint64 id, const QString &loginUserId, const std::optional<Json> &pushedForm)
{
    // The row must still be the bill that was pushed: an edit made while the
    // push was under way keeps it pending for the next push. Checked and
    // written inside one transaction on the one connection.
    if (pushedForm && storedForm(c, id) != *pushedForm)
        return false;
    return c.rawUpdate(
               QStringLiteral("UPDATE user_bill SET status = ?, userid = CASE WHEN userid = '' THEN ? ELSE "
                              "userid END WHERE id = ?"),
               { BillDao::kStatusSynced, loginUserId, id })
        > 0;
}

} // namespace

// ---- basics ---------------------------------------------------------------

std::optional<Bill> BillDao::parseFromDB(const std::optional<Json> &row) const
{
    if (!row || row->is_null())
        return std::nullopt;
    try {
        return Bill::fromJson(*row);
    } catch (const std::exception &e) {
        // One unreadable row must not hide every other bill of a list.
        qCWarning(lcBillDao).noquote() << "账单行无法读取, 已跳过:" << e.what();
        return std::nullopt;
    }
}

QString BillDao::loginUserId()
{
    return SessionContext::instance().loginUserId();
}

std::vector<Json> BillDao::selectRows(SqlConnection &c, const QString &where, const QVariantList &args,
    const QString &orderBy, std::optional<int> limit)
{
    return c.query(kTable, where, args, orderBy, limit);
}

std::vector<OrderByCol> BillDao::billOrderCols(bool asc)
{
    return { OrderByCol { QStringLiteral("time"), asc }, OrderByCol { QStringLiteral("packid"), asc },
        OrderByCol { QStringLiteral("id"), asc } };
}

QString BillDao::buildOrderCols()
{
    return dao_sql::buildOrderSQL(billOrderCols());
}

QList<Bill> BillDao::applyFilter(QList<Bill> bills, const BillPredicate &filter)
{
    if (!filter)
        return bills;
    QList<Bill> kept;
    kept.reserve(bills.size());
    for (Bill &b : bills)
        if (filter(b))
            kept.push_back(std::move(b));
    return kept;
}

QCoro::Task<QList<Bill>> BillDao::filtered(QCoro::Task<QList<Bill>> task, BillPredicate filter)
{
    QList<Bill> bills = co_await std::move(task);
    co_return applyFilter(std::move(bills), filter);
}

// ---- saves ----------------------------------------------------------------

QCoro::Task<bool> BillDao::insertOrReplace(std::optional<Bill> bill)
{
    if (!bill)
        return ready<bool>(false);
    return insertOrReplace(*bill);
}

QCoro::Task<bool> BillDao::insertOrReplace(Bill &bill)
{
    bill.clearCategoryIfNotNeeded();
    const Json row = bill.toDbJson();
    if (!isStorableBillRow(row))
        return ready<bool>(false);
    return DBProvider::db().run<bool>([row](SqlConnection &c) { return c.insert(kTable, row, true) >= 0; });
}

QCoro::Task<> BillDao::saveAll(std::vector<Bill> bills, bool clearAllAtFirst)
{
    std::vector<Json> rows = billRowsOf(bills);
    std::vector<Json> categories = carriedCategoryRows(bills);
    return DBProvider::db().run<void>(
        [rows = std::move(rows), categories = std::move(categories), clearAllAtFirst](SqlConnection &c) {
            c.transaction([&] {
                if (clearAllAtFirst)
                    c.remove(kTable, QString(), {});
                writeBills(c, rows, categories);
            });
        });
}

QCoro::Task<> BillDao::saveRowWithBills(QString table, std::optional<Json> row, std::vector<Bill> bills)
{
    return DBProvider::db().run<void>(
        [table = std::move(table), row = std::move(row), bills = std::move(bills)](SqlConnection &c) {
            c.transaction([&] {
                if (row)
                    c.insert(table, *row, true);
                saveAllOn(c, bills);
            });
        });
}

void BillDao::saveAllOn(SqlConnection &c, std::vector<Bill> bills)
{
    const std::vector<Json> rows = billRowsOf(bills);
    writeBills(c, rows, carriedCategoryRows(bills));
}

QCoro::Task<> BillDao::saveAll(QList<std::optional<Bill>> bills)
{
    std::vector<Bill> present;
    present.reserve(size_t(bills.size()));
    for (auto &b : bills)
        if (b)
            present.push_back(std::move(*b));
    return saveAll(std::move(present));
}

QCoro::Task<> BillDao::savePullResult(BillPullPage page)
{
    std::vector<Bill> changes;
    if (page.changes)
        changes.assign(page.changes->begin(), page.changes->end());
    std::vector<PulledRow> billRows;
    billRows.reserve(changes.size());
    QList<qint64> touched;
    touched.reserve(qsizetype(changes.size()));
    for (Bill &b : changes) {
        b.clearCategoryIfNotNeeded();
        PulledRow r;
        r.id = b.id;
        r.editTime = b.updatetime;
        r.values = dbRowValues(b);
        if (!r.values)
            r.row = b.toDbJson();
        billRows.push_back(std::move(r));
        touched << b.id;
    }
    std::vector<Json> categoryRows = carriedCategoryRows(changes);
    const QList<qint64> deletes = page.deletes.value_or(QList<qint64>());
    std::vector<Json> pageCategories;
    if (page.categories)
        for (const Category &cat : *page.categories)
            pageCategories.push_back(cat.toDbJson());
    return DBProvider::db().run<void>(
        [billRows = std::move(billRows), categoryRows = std::move(categoryRows), touched = std::move(touched),
            deletes, pageCategories = std::move(pageCategories)](SqlConnection &c) {
            c.transaction([&] {
                // Checked and written in one body, so no edit slips in between.
                // A pulled copy replaces the local row unless the local one is
                // newer: an older copy was either pushed already (its answer
                // lost) or was outdated by a later write here, which then goes
                // (back) to the server. A copy of a bill deleted here after that
                // copy was made is deleted again.
                QList<qint64> ids = touched;
                ids << deletes;
                const QHash<qint64, LocalRow> local = localRows(c, ids);
                BillRowWriter writer(c);
                std::optional<QHash<qint64, qint64>> gone;
                QList<std::pair<qint64, qint64>> redelete;
                for (const PulledRow &row : billRows) {
                    const auto mine = local.constFind(row.id);
                    if (mine != local.cend() && mine->editTime > row.editTime) {
                        if (mine->status == BillDao::kStatusSynced) {
                            writer.flush();
                            c.execute(QStringLiteral("UPDATE user_bill SET status = ? WHERE id = ?"),
                                { BillDao::kStatusChanged, row.id });
                        }
                        continue;
                    }
                    writer.write(row);
                    if (mine != local.cend())
                        continue;
                    if (!gone)
                        gone = tombstones(c);
                    if (const auto at = gone->constFind(row.id); at != gone->cend() && *at >= row.editTime)
                        redelete.append({ row.id, *at });
                }
                writer.flush();
                for (const auto &[id, time] : redelete)
                    c.execute(QStringLiteral("UPDATE user_bill SET status = ?, updatetime = ? WHERE id = ?"),
                        { BillDao::kStatusDeleted, time, id });
                insertRows(c, kCategoryTable, categoryRows);
                if (!deletes.isEmpty()) {
                    // A pulled deletion carries no time. A change here not yet
                    // pushed stays and goes to the server; the device that
                    // deleted the bill weighs it against its deletion.
                    PreparedStatement del(c, QStringLiteral("DELETE FROM user_bill WHERE id = ?"));
                    QList<std::pair<qint64, qint64>> deletedHere;
                    for (qint64 id : deletes) {
                        const auto mine = local.constFind(id);
                        if (mine != local.cend() && mine->status == BillDao::kStatusChanged)
                            continue;
                        if (mine != local.cend() && mine->status == BillDao::kStatusDeleted)
                            deletedHere.append({ id, mine->editTime });
                        del.run({ id });
                    }
                    recordTombstones(c, deletedHere);
                }
                insertRows(c, kCategoryTable, pageCategories);
            });
        });
}

std::optional<QVariantList> BillDao::dbRowValues(const Bill &b)
{
    // A text that is not valid UTF-16 changes on its way through UTF-8;
    // such a bill takes the JSON form, which makes that change.
    for (const std::optional<QString> *text :
        { &b.remark, &b.fromact, &b.targetact, &b.userName, &b.bookName })
        if (*text && !plainText(**text))
            return std::nullopt;
    if (!plainText(b.userid))
        return std::nullopt;
    if (b.images)
        for (const QString &image : *b.images)
            if (!plainText(image))
                return std::nullopt;
    QVariantList v;
    v.reserve(kBillRowColumnCount);
    v << QVariant(b.id) << textValue(b.userid) << QVariant(b.bookId) << QVariant(qint64(b.type))
      << textValue(b.remark) << QVariant(b.money) << QVariant(qint64(b.status))
      << (b.cateid ? QVariant(*b.cateid) : QVariant()) << QVariant(b.time) << QVariant(b.createtime)
      << QVariant(b.updatetime) << QVariant(b.assetid) << QVariant(b.fromid) << QVariant(b.targetid)
      << QVariant(b.extra ? fromStd(b.extra->toJson().dump()) : QStringLiteral("null"))
      << textValue(b.fromact) << textValue(b.targetact) << QVariant(b.packId) << QVariant(qint64(b.platform))
      << textValue(b.userName) << textValue(b.bookName)
      << (b.hasImages() ? QVariant(fromStd(jsonOf(b.images).dump())) : QVariant());
    return v;
}

QStringList BillDao::dbRowColumns()
{
    QStringList out;
    for (const char *column : kBillRowColumns)
        out << QLatin1String(column);
    return out;
}

// ---- push results ---------------------------------------------------------

qint64 BillDao::newConflictId()
{
    const qint64 suffix = QRandomGenerator::global()->bounded(100000) + 100000;
    return (QString::number(nowMs()) + QString::number(suffix)).toLongLong();
}

QCoro::Task<> BillDao::saveSyncResultV1(std::optional<SyncDataSet> result, std::optional<QList<Bill>> pushed)
{
    if (!result)
        return ready();
    QList<qint64> marked;
    if (result->newIds)
        marked << *result->newIds;
    if (result->updateIds)
        marked << *result->updateIds;
    QHash<qint64, Json> pushedForms;
    if (pushed)
        for (const Bill &b : *pushed)
            pushedForms.insert(b.id, b.toDbJson());
    const bool compare = pushed.has_value();
    QList<std::pair<qint64, qint64>> moves;
    if (result->confIds)
        for (qint64 id : *result->confIds)
            moves.append({ id, newConflictId() });
    const QVariantList deletes = result->delIds ? toVariants(*result->delIds) : QVariantList();
    const QString uid = loginUserId();
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            for (qint64 id : marked) {
                std::optional<Json> form;
                if (compare) // an id that was not pushed from here has no form to compare: leave it
                    form = pushedForms.value(id, Json(nullptr));
                markSynced(c, id, uid, form);
            }
            for (const auto &[oldId, newId] : moves)
                moveBillId(c, oldId, newId);
            QList<qint64> deleted;
            for (const QVariant &id : deletes)
                deleted << id.toLongLong();
            const QHash<qint64, LocalRow> local = localRows(c, deleted);
            QList<std::pair<qint64, qint64>> gone;
            for (const QVariant &id : deletes) {
                // A deletion the server accepted removes the row only while it
                // still is the deletion that was pushed.
                if (compare
                    && storedForm(c, id.toLongLong()) != pushedForms.value(id.toLongLong(), Json(nullptr)))
                    continue;
                const auto mine = local.constFind(id.toLongLong());
                if (mine != local.cend() && mine->status == BillDao::kStatusDeleted)
                    gone.append({ id.toLongLong(), mine->editTime });
                c.remove(kTable, QStringLiteral("id = ?"), { id });
            }
            recordTombstones(c, gone);
        });
    });
}

QCoro::Task<bool> BillDao::_markSyncedAndClaimOfflineBill(qint64 billId, std::optional<Bill> pushedAs)
{
    const QString uid = loginUserId();
    std::optional<Json> form;
    if (pushedAs)
        form = pushedAs->toDbJson();
    return DBProvider::db().run<bool>(
        [=](SqlConnection &c) { return c.transaction([&] { return markSynced(c, billId, uid, form); }); });
}

// ---- sync state -----------------------------------------------------------

QCoro::Task<int> BillDao::getUnSyncCount(QString userId)
{
    return DBProvider::db().run<int>([userId](SqlConnection &c) {
        const auto rows
            = c.rawQuery(QStringLiteral("SELECT count(id) FROM user_bill WHERE (userid=? OR userid=?) AND "
                                        "(status=? OR status=?) and type!=? AND ")
                    + QLatin1String(DbSchema::kUnsentBills),
                { userId, QString(QLatin1String("")), 0, 2, 22 });
        if (rows.empty() || rows.front().empty())
            return 0;
        return parseAsInt<int>(rows.front().begin().value(), 0);
    });
}

QCoro::Task<QHash<qint64, qint64>> BillDao::unsentEditTimes(QString userId)
{
    return DBProvider::db().run<QHash<qint64, qint64>>([userId](SqlConnection &c) {
        QHash<qint64, qint64> out;
        for (const Json &row :
            c.rawQuery(QStringLiteral("SELECT id, updatetime FROM user_bill WHERE (userid=? OR userid=?) AND "
                                      "(status=? OR status=?) and type!=? AND ")
                    + QLatin1String(DbSchema::kUnsentBills),
                { userId, QString(QLatin1String("")), 0, 2, 22 }))
            out.insert(parseAsInt<qint64>(row.value("id", Json(0)), 0),
                parseAsInt<qint64>(row.value("updatetime", Json(0)), 0));
        return out;
    });
}

QCoro::Task<QList<Bill>> BillDao::listUnSync(QString userId, int limit)
{
    const QString order = buildOrderCols();
    return DBProvider::db().run<QList<Bill>>([=](SqlConnection &c) {
        return _assemble(c,
            selectBills(c,
                QStringLiteral("(userid=? or userid='' ) AND (status=? OR status=?) AND type!=? AND ")
                    + QLatin1String(DbSchema::kUnsentBills),
                { userId, 0, 2, 22 }, order, limit),
            false);
    });
}

// ---- maintenance ----------------------------------------------------------

QCoro::Task<int> BillDao::deleteSyncedData()
{
    return deleteAll(QStringList { QStringLiteral("status") }, { kStatusSynced });
}

QCoro::Task<int> BillDao::deleteSyncedDataOf(QString userId)
{
    return DBProvider::db().run<int>([=](SqlConnection &c) {
        return c.remove(kTable,
            QStringLiteral(
                "status=? AND (userid=? OR (bookid!=-1 AND bookid IN (SELECT bookid FROM user_book2 "
                "WHERE userid=? OR memberid=?)))"),
            { kStatusSynced, userId, userId, userId });
    });
}

QCoro::Task<QList<qint64>> BillDao::syncedBillIdsOf(QString userId)
{
    return DBProvider::db().run<QList<qint64>>([=](SqlConnection &c) {
        QList<qint64> ids;
        QSqlQuery q = c.cursor(QStringLiteral("SELECT id FROM ") + kTable
                + QStringLiteral(" WHERE status=? AND (userid=? OR (bookid!=-1 AND bookid IN (SELECT bookid "
                                 "FROM user_book2 WHERE userid=? OR memberid=?)))"),
            { kStatusSynced, userId, userId, userId });
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    });
}

QCoro::Task<int> BillDao::deleteSyncedAmong(QList<qint64> ids)
{
    return DBProvider::db().run<int>([=](SqlConnection &c) {
        return c.transaction([&] {
            int n = 0;
            for (const qint64 id : ids)
                n += c.remove(kTable, QStringLiteral("id=? AND status=?"), { id, kStatusSynced });
            return n;
        });
    });
}

int BillDao::deleteBillsOn(
    SqlConnection &c, const QString &where, const QVariantList &args, std::optional<qint64> wholeBook)
{
    return c.transaction([&] {
        PeriodBillCache::setChangeLogAsideOn(c);
        return DbSchema::deleteBills(c, where, args, wholeBook);
    });
}

QCoro::Task<int> BillDao::deleteByBookId(qint64 bookId)
{
    return DBProvider::db().run<int>(
        [=](SqlConnection &c) { return deleteBillsOn(c, QStringLiteral("bookid=?"), { bookId }, bookId); });
}

int BillDao::clearBookOn(SqlConnection &c, const QString &userId, qint64 bookId, qint64 start, qint64 end)
{
    if (bookId == -1)
        return deleteBillsOn(
            c, QStringLiteral("userid=? AND bookid=? AND time>=? AND time<?"), { userId, -1, start, end });
    return c.transaction([&] {
        // The range takes the whole book when none of its bills lies outside
        // it: none without a time, before it or past it (a time kept as a
        // text compares past every number, as in the delete's own test).
        // Three seeks of the book and time index.
        const bool whole
            = c.rawQuery(
                   QStringLiteral("SELECT EXISTS (SELECT 1 FROM user_bill WHERE bookid=? AND time IS NULL) "
                                  "OR EXISTS (SELECT 1 FROM user_bill WHERE bookid=? AND time<?) OR EXISTS "
                                  "(SELECT 1 FROM user_bill WHERE bookid=? AND time>=?) AS outside"),
                   { bookId, bookId, start, bookId, end })
                  .front()["outside"]
            == 0;
        return deleteBillsOn(c, QStringLiteral("bookid=? AND time>=? AND time<?"), { bookId, start, end },
            whole ? std::optional(bookId) : std::nullopt);
    });
}

QCoro::Task<int> BillDao::clearBook(QString userId, qint64 bookId, qint64 start, qint64 end)
{
    return DBProvider::db().run<int>(
        [=](SqlConnection &c) { return clearBookOn(c, userId, bookId, start, end); });
}

QCoro::Task<> BillDao::deleteImportList(QString userId, qint64 packId)
{
    if (packId <= 0)
        return ready();
    const QString table = getTableName();
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.remove(table, QStringLiteral("userid=? AND packid=?"), { userId, packId });
    });
}

int BillDao::deleteWrongDeletedImportBills(SqlConnection &c, const QString &userId)
{
    return c.rawUpdate(
        QStringLiteral("DELETE from user_bill WHERE userid=? AND status>? and packid>0"), { userId, 10086 });
}

QCoro::Task<bool> BillDao::changeBookName(QString userId, qint64 bookId, QString bookName)
{
    const bool outside = bookId == -1;
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        Json values = Json::object();
        values["bookname"] = toStd(bookName);
        if (outside)
            c.update(kTable, values, QStringLiteral("bookid=? AND userid=?"), { bookId, userId });
        else
            c.update(kTable, values, QStringLiteral("bookid=?"), { bookId });
        return true;
    });
}

QCoro::Task<int> BillDao::updateAssetActs(qint64 assetId, QString name)
{
    return DBProvider::db().run<int>([=](SqlConnection &c) { return updateAssetActsOn(c, assetId, name); });
}

int BillDao::updateAssetActsOn(SqlConnection &c, qint64 assetId, const QString &name)
{
    static const std::pair<const char *, const char *> steps[] = {
        { "type IN (7, 9) AND assetid=? AND fromid>0", "targetact" },
        { "type IN (7, 9) AND assetid=? AND (fromid IS NULL OR fromid<=0)", "fromact" },
        { "assetid=? AND type NOT IN (7, 9)", "fromact" },
        { "fromid=? AND NOT (type IN (10, 11) AND assetid>0)", "fromact" },
        { "targetid=?", "targetact" },
    };
    int total = 0;
    for (const auto &[where, column] : steps) {
        Json values = Json::object();
        values[column] = toStd(name);
        total += c.update(kTable, values, QString::fromLatin1(where), { assetId });
    }
    return total;
}

QCoro::Task<bool> BillDao::deleteBaoxiaoEdBills(QString userId, QList<Bill> bills)
{
    QSet<qint64> sources;
    for (const Bill &b : bills)
        sources.insert(b.id);
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        const auto rows = c.query(kTable, QStringLiteral("userid=? AND type=?"), { userId, 21 });
        QVariantList doomed;
        for (const Json &row : rows) {
            const auto record = BillDao().parseFromDB(row);
            if (!record)
                continue;
            const qint64 source = record->extra ? record->extra->bxsid : -1;
            if (source >= 1 && sources.contains(source))
                doomed << QVariant(record->id);
        }
        c.transaction([&] {
            for (const QVariant &id : doomed)
                c.remove(kTable, QStringLiteral("id=?"), { id });
        });
        return true;
    });
}
