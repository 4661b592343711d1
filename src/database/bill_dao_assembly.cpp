// Row assembly of the bill table: rows become bills with their category,
// tags and refund and reimbursement sub-bills, and the look-up by id.
#include "database/bill_dao.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QLoggingCategory>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcBillDao)

namespace {

constexpr int kSubBillSlice = 50;
constexpr size_t kReadChunk = 128;

std::optional<Category> readCategory(SqlConnection &c, qint64 id)
{
    const auto rows = c.query(QStringLiteral("category"), QStringLiteral("id = ?"), { id }, QString(), 1);
    if (rows.empty())
        return std::nullopt;
    try {
        return Category::fromJson(rows.front());
    } catch (const std::exception &e) {
        qCWarning(lcBillDao).noquote() << "分类行无法读取:" << e.what();
        return std::nullopt;
    }
}

std::optional<Tag> readTag(SqlConnection &c, const QString &id)
{
    const auto rows = c.query(QStringLiteral("bill_tags8"), QStringLiteral("id = ?"), { id }, QString(), 1);
    if (rows.empty())
        return std::nullopt;
    try {
        return Tag::fromJson(rows.front());
    } catch (const std::exception &e) {
        qCWarning(lcBillDao).noquote() << "标签行无法读取:" << e.what();
        return std::nullopt;
    }
}

// Per-call caches: a category or tag changed between two calls is seen by
// the second.
struct AssemblyCaches {
    // A cached entry without value records a row without a category; every
    // bill of the call shares the one cached box.
    QHash<qint64, CowBox<Category>> categories;
    QHash<QString, std::optional<Tag>> tags;
};

void attachCategory(SqlConnection &c, Bill &bill, AssemblyCaches &caches, bool loadParent)
{
    const qint64 cateId = *bill.cateid;
    qint64 parentId = -1;
    const auto cached = caches.categories.constFind(cateId);
    if (cached == caches.categories.cend()) {
        const auto rows
            = c.query(QStringLiteral("category"), QStringLiteral("id = ?"), { cateId }, QString(), 1);
        if (!rows.empty()) {
            CowBox<Category> category;
            try {
                category = Category::fromJson(rows.front());
            } catch (const std::exception &e) {
                qCWarning(lcBillDao).noquote() << "分类行无法读取:" << e.what();
            }
            bill.category = category;
            caches.categories.insert(cateId, category);
            if (category)
                parentId = category->parentId.value_or(-1);
        }
    } else {
        bill.category = *cached;
        if (*cached)
            parentId = (*cached)->parentId.value_or(-1);
    }
    if (!loadParent || parentId < 0)
        return;
    const auto parent = caches.categories.constFind(parentId);
    if (parent != caches.categories.cend()) {
        bill.parentCategory = *parent;
        return;
    }
    CowBox<Category> found = readCategory(c, parentId);
    if (found)
        caches.categories.insert(parentId, found);
    bill.parentCategory = found;
}

void attachTags(SqlConnection &c, Bill &bill, AssemblyCaches &caches)
{
    if (!bill.extra || !bill.extra->tagIDs)
        return;
    for (const QString &id : *bill.extra->tagIDs) {
        auto it = caches.tags.constFind(id);
        if (it == caches.tags.cend())
            it = caches.tags.insert(id, readTag(c, id));
        if (!*it)
            continue;
        if (!bill.tagList)
            bill.tagList = QList<Tag>();
        bill.tagList->append(**it);
    }
}

// Where each field of a bill sits in a statement's columns.
struct BillColumns {
    int id = -1, userid = -1, type = -1, remark = -1, money = -1, status = -1, cateid = -1, time = -1,
        createtime = -1, updatetime = -1, assetid = -1, fromid = -1, targetid = -1, extra = -1, fromact = -1,
        targetact = -1, packid = -1, bookid = -1, images = -1, platform = -1, username = -1, bookname = -1;
    // Every field has its column and nothing else would be read from a row.
    bool complete = false;

    explicit BillColumns(const QSqlRecord &r)
    {
        const std::pair<int *, const char *> fields[] = {
            { &id, "id" },
            { &userid, "userid" },
            { &type, "type" },
            { &remark, "remark" },
            { &money, "money" },
            { &status, "status" },
            { &cateid, "cateid" },
            { &time, "time" },
            { &createtime, "createtime" },
            { &updatetime, "updatetime" },
            { &assetid, "assetid" },
            { &fromid, "fromid" },
            { &targetid, "targetid" },
            { &extra, "extra" },
            { &fromact, "fromact" },
            { &targetact, "targetact" },
            { &packid, "packid" },
            { &bookid, "bookid" },
            { &images, "images" },
            { &platform, "platform" },
            { &username, "username" },
            { &bookname, "bookname" },
        };
        complete = r.indexOf(QStringLiteral("category")) < 0;
        for (const auto &[slot, name] : fields) {
            *slot = r.indexOf(QLatin1String(name));
            complete = complete && *slot >= 0;
        }
    }
};

// The values the JSON reader accepts without converting; anything else
// (a text in an integer column, a blob ...) goes through that reader.
struct Unusual { };

bool isInteger(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

qint64 columnInt(const QVariant &v)
{
    if (v.isNull() || !isInteger(v))
        throw Unusual {};
    return v.toLongLong();
}

std::optional<qint64> columnOptInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return columnInt(v);
}

std::optional<QString> columnText(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        throw Unusual {};
    return v.toString();
}

// A row read straight by column index into a fresh bill: the same bill as
// the JSON reader gives for the row, without building the row's map first.
void readDirect(const QSqlQuery &q, const BillColumns &k, Bill &b)
{
    if (const auto extra = columnText(q.value(k.extra))) {
        const Json map = string_to_map(Json(toStd(*extra)));
        if (map.is_object())
            b.extra = BillExtra::fromJson(map);
    }
    b.bookId = columnOptInt(q.value(k.bookid)).value_or(-1);
    b.id = columnInt(q.value(k.id));
    b.type = int(columnInt(q.value(k.type)));
    b.status = int(columnInt(q.value(k.status)));
    b.time = columnInt(q.value(k.time));
    const auto userid = columnText(q.value(k.userid));
    if (!userid)
        throw Unusual {};
    b.userid = *userid;
    const QVariant money = q.value(k.money);
    if (money.isNull() || (money.typeId() != QMetaType::Double && !isInteger(money)))
        throw Unusual {};
    b.money = money.toDouble();
    b.remark = columnText(q.value(k.remark));
    b.fromact = columnText(q.value(k.fromact));
    b.targetact = columnText(q.value(k.targetact));
    b.userName = columnText(q.value(k.username));
    b.bookName = columnText(q.value(k.bookname));
    b.cateid = columnOptInt(q.value(k.cateid));
    b.createtime = columnOptInt(q.value(k.createtime)).value_or(0);
    b.updatetime = columnOptInt(q.value(k.updatetime)).value_or(0);
    b.assetid = columnOptInt(q.value(k.assetid)).value_or(-1);
    b.fromid = columnOptInt(q.value(k.fromid)).value_or(-1);
    b.targetid = columnOptInt(q.value(k.targetid)).value_or(-1);
    b.packId = columnOptInt(q.value(k.packid)).value_or(-1);
    if (const auto images = columnText(q.value(k.images))) {
        Json map = Json::object();
        map["images"] = toStd(*images);
        b.images = parseJsonImages(map);
    } else {
        b.images = QStringList();
    }
    b.platform = int(columnOptInt(q.value(k.platform)).value_or(0));
}

Json rowMap(const QSqlQuery &q, const QSqlRecord &shape)
{
    Json row = Json::object();
    for (int i = 0; i < shape.count(); ++i)
        row[toStd(shape.fieldName(i))] = SqlConnection::fromSqlValue(q.value(i));
    return row;
}

bool byTime(const Bill &a, const Bill &b)
{
    if (a.time != b.time)
        return a.time < b.time;
    if (a.packId != b.packId)
        return a.packId < b.packId;
    return a.id < b.id;
}

} // namespace

QList<Bill> BillDao::selectBills(SqlConnection &c, const QString &where, const QVariantList &args,
    const QString &orderBy, std::optional<int> limit)
{
    QString sql = QStringLiteral("SELECT * FROM user_bill");
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit)
        sql += QStringLiteral(" LIMIT ") + QString::number(*limit);
    QSqlQuery q = c.cursor(sql, args);
    const QSqlRecord shape = q.record();
    const BillColumns columns(shape);
    const BillDao dao;
    // Bills are large: collected in small chunks and moved once into a list
    // of the final size, so a long list is not copied while it grows.
    std::vector<std::vector<Bill>> chunks;
    qsizetype total = 0;
    auto slot = [&]() -> Bill & {
        if (chunks.empty() || chunks.back().size() == kReadChunk) {
            chunks.emplace_back();
            chunks.back().reserve(kReadChunk);
        }
        ++total;
        return chunks.back().emplace_back();
    };
    auto drop = [&] {
        chunks.back().pop_back();
        --total;
    };
    while (q.next()) {
        if (columns.complete) {
            Bill &bill = slot();
            try {
                readDirect(q, columns, bill);
                continue;
            } catch (const Unusual &) {
                // Read below, with the JSON reader's conversions and errors.
                drop();
            } catch (const std::exception &e) {
                drop();
                qCWarning(lcBillDao).noquote() << "账单行无法读取, 已跳过:" << e.what();
                continue;
            }
        }
        if (auto bill = dao.parseFromDB(rowMap(q, shape)))
            slot() = std::move(*bill);
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError(), sql);
    QList<Bill> bills;
    bills.reserve(total);
    for (std::vector<Bill> &chunk : chunks) {
        for (Bill &bill : chunk)
            bills.append(std::move(bill));
        chunk = {};
    }
    return bills;
}

void BillDao::sortBillsByTime(QList<Bill> &bills, bool desc)
{
    // (time, pack id, id) is a total order, so any stable sort gives the
    // order of Bill::sortByTime; rows usually arrive ordered already.
    if (desc) {
        auto later = [](const Bill &a, const Bill &b) { return byTime(b, a); };
        if (!std::is_sorted(bills.begin(), bills.end(), later))
            std::stable_sort(bills.begin(), bills.end(), later);
    } else if (!std::is_sorted(bills.begin(), bills.end(), byTime)) {
        std::stable_sort(bills.begin(), bills.end(), byTime);
    }
}

QList<Bill> BillDao::_listFromDB(
    SqlConnection &c, const std::vector<Json> &rows, bool loadCategory, const AssembleOptions &options)
{
    QList<Bill> bills;
    const BillDao dao;
    for (const Json &row : rows)
        if (auto parsed = dao.parseFromDB(row))
            bills.append(std::move(*parsed));
    return _assemble(c, std::move(bills), loadCategory, options);
}

QList<Bill> BillDao::_assemble(
    SqlConnection &c, QList<Bill> bills, bool loadCategory, const AssembleOptions &options)
{
    if (bills.isEmpty())
        return bills;
    AssemblyCaches caches;
    QHash<qint64, Bill> subBills;
    QList<qint64> toLoad;
    QSet<qint64> toLoadSeen;
    auto wantLoad = [&](qint64 id) {
        if (!toLoadSeen.contains(id)) {
            toLoadSeen.insert(id);
            toLoad.append(id);
        }
    };
    // Refunds and reimbursement records among the rows serve as sub-bills
    // even when the filter leaves them out of the answer.
    for (const Bill &bill : std::as_const(bills))
        if (bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord)
            subBills.insert(bill.id, bill);
    // Kept bills are compacted in place: no second list of the same size.
    Bill *const data = bills.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        Bill &bill = data[i];
        // The filter decides on the row's own columns, so rows it leaves out
        // cost no category, tag or sub-bill look-up.
        if (options.filter && !options.filter(bill))
            continue;
        if (bill.extra) {
            for (qint64 id : bill.extra->getRefundBillIds())
                wantLoad(id);
            if (options.loadSubBaoxiaoBills && bill.extra->bxs)
                for (qint64 id : bill.extra->bxs->keys())
                    wantLoad(id);
        }
        if (loadCategory && bill.cateid && *bill.cateid != 0)
            attachCategory(c, bill, caches, options.loadParentCategory);
        attachTags(c, bill, caches);
        if (kept != i)
            data[kept] = std::move(bill);
        ++kept;
    }
    bills.erase(bills.begin() + kept, bills.end());
    QList<qint64> missing;
    for (qint64 id : std::as_const(toLoad))
        if (!subBills.contains(id))
            missing.append(id);
    const QHash<qint64, Bill> loaded = _getBillsInBatches(c, missing);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        subBills.insert(it.key(), it.value());
    if (subBills.isEmpty())
        return bills;
    for (Bill &bill : bills) {
        std::optional<QList<qint64>> bxsKeys;
        if (bill.extra)
            bxsKeys = bill.extra->bxs ? bill.extra->bxs->keys() : QList<qint64>();
        bill.baoxiaoBills = _assembleSubBills(subBills, bxsKeys);
        bill.refundBills = _assembleSubBills(
            subBills, bill.extra ? std::optional(bill.extra->getRefundBillIds()) : std::nullopt);
    }
    return bills;
}

QHash<qint64, Bill> BillDao::_getBillsInBatches(SqlConnection &c, const QList<qint64> &ids)
{
    QHash<qint64, Bill> out;
    for (qsizetype from = 0; from < ids.size(); from += kSubBillSlice) {
        const QList<qint64> slice = ids.mid(from, kSubBillSlice);
        QStringList marks;
        QVariantList args;
        for (qint64 id : slice) {
            marks << QStringLiteral("?");
            args << QVariant(id);
        }
        // No status condition: a refund deleted locally still shows.
        QList<Bill> bills = selectBills(
            c, QStringLiteral("id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), args);
        for (Bill &bill : bills) {
            const qint64 id = bill.id;
            out.insert(id, std::move(bill));
        }
    }
    return out;
}

std::optional<QList<Bill>> BillDao::_assembleSubBills(
    const QHash<qint64, Bill> &subBills, const std::optional<QList<qint64>> &ids)
{
    if (subBills.isEmpty() || !ids || ids->isEmpty())
        return std::nullopt;
    QList<Bill> out;
    for (qint64 id : *ids) {
        const auto it = subBills.constFind(id);
        if (it != subBills.cend())
            out.append(*it);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QCoro::Task<std::optional<Bill>> BillDao::findById(QVariant key)
{
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    if (!ok)
        return ready<std::optional<Bill>>(std::nullopt);
    return findById(id, false, false);
}

QCoro::Task<std::optional<Bill>> BillDao::findById(qint64 id, bool withCategory, bool withTags)
{
    return DBProvider::db().run<std::optional<Bill>>([=](SqlConnection &c) -> std::optional<Bill> {
        const auto rows = selectRows(c, QStringLiteral("id = ?"), { id }, QString(), 1);
        if (rows.empty())
            return std::nullopt;
        auto bill = BillDao().parseFromDB(rows.front());
        if (!bill)
            return std::nullopt;
        if (withCategory && bill->cateid.value_or(-1) > 0)
            bill->category = readCategory(c, *bill->cateid);
        if (withTags && bill->extra && bill->extra->tagIDs && !bill->extra->tagIDs->isEmpty()) {
            for (const QString &tagId : *bill->extra->tagIDs) {
                if (auto tag = readTag(c, tagId)) {
                    if (!bill->tagList)
                        bill->tagList = QList<Tag>();
                    bill->tagList->append(*tag);
                }
            }
        }
        return bill;
    });
}
