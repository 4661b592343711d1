// Row assembly of the bill table: rows become bills with their category,
// tags and refund and reimbursement sub-bills, and the look-up by id.
#include "database/bill_dao.h"
#include "database/bill_figures_reader.h"
#include "database/dao_support.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QLoggingCategory>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcBillDao)

namespace {

constexpr int kSubBillSlice = 50;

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
    // A cached entry without value records an id without a readable row;
    // every bill of the call shares the one cached box.
    QHash<qint64, CowBox<Category>> categories;
    QHash<QString, std::optional<Tag>> tags;
    // Bills with the same tag ids share one list.
    QHash<QStringList, CowBox<QList<Tag>>> tagLists;
};

// Well under the bound variables SQLite allows in one statement.
constexpr qsizetype kIdsPerLookup = 500;

// Rows of `table` whose id is among `ids`, a slice of ids per statement.
template<typename Id, typename F>
void lookUpRows(SqlConnection &c, const QString &table, const QList<Id> &ids, F &&onRow)
{
    dao_support::forEachIdSlice(ids, kIdsPerLookup, [&](const QString &inList, const QVariantList &args) {
        for (const Json &row : c.rawQuery(
                 QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id IN ") + inList, args))
            onRow(row);
    });
}

// Reads the categories among `ids` that are not cached yet, in a few
// statements instead of one per id; an id without a row is cached empty.
void loadCategories(SqlConnection &c, AssemblyCaches &caches, const QList<qint64> &ids)
{
    QList<qint64> missing;
    QSet<qint64> seen;
    for (qint64 id : ids)
        if (!caches.categories.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            missing << id;
        }
    lookUpRows(c, QStringLiteral("category"), missing, [&](const Json &row) {
        const qint64 id = parseAsInt(fieldOf(row, "id"), 0);
        CowBox<Category> category;
        try {
            category = Category::fromJson(row);
        } catch (const std::exception &e) {
            qCWarning(lcBillDao).noquote() << "分类行无法读取:" << e.what();
        }
        caches.categories.insert(id, category);
    });
    for (qint64 id : std::as_const(missing))
        if (!caches.categories.contains(id))
            caches.categories.insert(id, CowBox<Category>());
}

void loadTags(SqlConnection &c, AssemblyCaches &caches, const QList<QString> &ids)
{
    QList<QString> missing;
    QSet<QString> seen;
    for (const QString &id : ids)
        if (!caches.tags.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            missing << id;
        }
    lookUpRows(c, QStringLiteral("bill_tags8"), missing, [&](const Json &row) {
        const Json &id = fieldOf(row, "id");
        if (!id.is_string())
            return;
        std::optional<Tag> tag;
        try {
            tag = Tag::fromJson(row);
        } catch (const std::exception &e) {
            qCWarning(lcBillDao).noquote() << "标签行无法读取:" << e.what();
        }
        caches.tags.insert(fromStd(id.get<std::string>()), tag);
    });
    for (const QString &id : std::as_const(missing))
        if (!caches.tags.contains(id))
            caches.tags.insert(id, std::nullopt);
}

// The categories, their parents and the tags of `bills`, read ahead.
void preload(SqlConnection &c, AssemblyCaches &caches, const Bill *bills, qsizetype count, bool loadCategory,
    bool loadParent)
{
    QList<qint64> categoryIds;
    QList<QString> tagIds;
    QSet<qint64> seenCategories;
    QSet<QString> seenTags;
    for (qsizetype i = 0; i < count; ++i) {
        const Bill &bill = bills[i];
        if (loadCategory && bill.cateid && *bill.cateid != 0 && !seenCategories.contains(*bill.cateid)) {
            seenCategories.insert(*bill.cateid);
            categoryIds << *bill.cateid;
        }
        if (bill.extra && bill.extra->tagIDs)
            for (const QString &id : *bill.extra->tagIDs)
                if (!seenTags.contains(id)) {
                    seenTags.insert(id);
                    tagIds << id;
                }
    }
    loadCategories(c, caches, categoryIds);
    if (loadParent) {
        QList<qint64> parents;
        for (qint64 id : std::as_const(categoryIds)) {
            const CowBox<Category> &category = caches.categories[id];
            if (category && category->parentId.value_or(-1) >= 0)
                parents << *category->parentId;
        }
        loadCategories(c, caches, parents);
    }
    loadTags(c, caches, tagIds);
}

// Categories and tags come from the caches that `preload` filled.
void attachCategory(Bill &bill, AssemblyCaches &caches, bool loadParent)
{
    const auto cached = caches.categories.constFind(*bill.cateid);
    if (cached == caches.categories.cend())
        return;
    bill.category = *cached;
    const qint64 parentId = *cached ? (*cached)->parentId.value_or(-1) : -1;
    if (!loadParent || parentId < 0)
        return;
    const auto parent = caches.categories.constFind(parentId);
    if (parent != caches.categories.cend())
        bill.parentCategory = *parent;
}

void attachTags(Bill &bill, AssemblyCaches &caches)
{
    if (!bill.extra || !bill.extra->tagIDs)
        return;
    const QStringList &ids = *bill.extra->tagIDs;
    auto shared = caches.tagLists.constFind(ids);
    if (shared == caches.tagLists.cend()) {
        CowBox<QList<Tag>> list;
        for (const QString &id : ids) {
            const auto it = caches.tags.constFind(id);
            if (it == caches.tags.cend() || !*it)
                continue;
            if (!list)
                list = QList<Tag>();
            list.mut().append(**it);
        }
        shared = caches.tagLists.insert(ids, list);
    }
    if (*shared)
        bill.tagList = *shared;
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

// What rows of one read share: an extra text read once gives one box for
// every bill holding that text (tags-only extras repeat a lot), and a text
// equal to the one the row before held is kept once.
struct RowCache {
    static constexpr qsizetype kMaxExtras = 4096;
    QHash<QString, CowBox<BillExtra>> extras;
    QString userid, bookName, userName, fromact, targetact;

    CowBox<BillExtra> extra(const QString &text)
    {
        const auto it = extras.constFind(text);
        if (it != extras.cend())
            return *it;
        CowBox<BillExtra> box;
        const Json map = string_to_map(Json(toStd(text)));
        if (map.is_object())
            box = BillExtra::fromJson(map);
        if (extras.size() < kMaxExtras)
            extras.insert(text, box);
        return box;
    }
};

// The text, or the equal one kept from the row before.
void keepShared(QString &last, const QString &text, QString &into)
{
    if (text == last && text.isNull() == last.isNull()) {
        into = last;
    } else {
        into = text;
        last = text;
    }
}
void keepShared(QString &last, const std::optional<QString> &text, std::optional<QString> &into)
{
    if (!text) {
        into.reset();
        return;
    }
    into.emplace();
    keepShared(last, *text, *into);
}

// A row read straight by column index into a fresh bill: the same bill as
// the JSON reader gives for the row, without building the row's map first.
void readDirect(const QSqlQuery &q, const BillColumns &k, Bill &b, RowCache &cache)
{
    if (const auto extra = columnText(q.value(k.extra)))
        b.extra = cache.extra(*extra);
    b.bookId = columnOptInt(q.value(k.bookid)).value_or(-1);
    b.id = columnInt(q.value(k.id));
    b.type = int(columnInt(q.value(k.type)));
    b.status = int(columnInt(q.value(k.status)));
    b.time = columnInt(q.value(k.time));
    const auto userid = columnText(q.value(k.userid));
    if (!userid)
        throw Unusual {};
    keepShared(cache.userid, *userid, b.userid);
    const QVariant money = q.value(k.money);
    if (money.isNull() || (money.typeId() != QMetaType::Double && !isInteger(money)))
        throw Unusual {};
    b.money = money.toDouble();
    b.remark = columnText(q.value(k.remark));
    keepShared(cache.fromact, columnText(q.value(k.fromact)), b.fromact);
    keepShared(cache.targetact, columnText(q.value(k.targetact)), b.targetact);
    keepShared(cache.userName, columnText(q.value(k.username)), b.userName);
    keepShared(cache.bookName, columnText(q.value(k.bookname)), b.bookName);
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
    RowCache cache;
    // Bills are relocatable, so the list grows by reallocation without
    // moving each bill; the slack is given back at the end.
    QList<Bill> bills;
    while (q.next()) {
        if (columns.complete) {
            Bill &bill = bills.emplace_back();
            try {
                readDirect(q, columns, bill, cache);
                continue;
            } catch (const Unusual &) {
                // Read below, with the JSON reader's conversions and errors.
                bills.removeLast();
            } catch (const std::exception &e) {
                bills.removeLast();
                qCWarning(lcBillDao).noquote() << "账单行无法读取, 已跳过:" << e.what();
                continue;
            }
        }
        if (auto bill = dao.parseFromDB(rowMap(q, shape)))
            bills.append(std::move(*bill));
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError(), sql);
    bills.squeeze();
    return bills;
}

bool BillDao::forEachSearchFields(SqlConnection &c, const QString &where, const QVariantList &args,
    const std::function<void(const Bill &)> &each)
{
    QString sql
        = QStringLiteral("SELECT id, time, packid, type, money, cateid, remark, extra FROM user_bill");
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QSqlQuery q = c.cursor(sql, args);
    RowCache cache;
    // One bill takes every row in turn: no list of the candidates is kept.
    Bill b;
    try {
        while (q.next()) {
            b.id = columnInt(q.value(0));
            b.time = columnInt(q.value(1));
            b.packId = columnOptInt(q.value(2)).value_or(-1);
            b.type = int(columnInt(q.value(3)));
            const QVariant money = q.value(4);
            if (money.isNull() || (money.typeId() != QMetaType::Double && !isInteger(money)))
                return false;
            b.money = money.toDouble();
            b.cateid = columnOptInt(q.value(5));
            b.remark = columnText(q.value(6));
            const auto extra = columnText(q.value(7));
            b.extra = extra ? cache.extra(*extra) : CowBox<BillExtra>();
            each(b);
        }
    } catch (const Unusual &) {
        return false;
    } catch (const std::exception &) {
        // The whole reader leaves such a row out and logs it.
        return false;
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError(), sql);
    return true;
}

bool forEachBillFiguresSlice(SqlConnection &c, const QString &userId, const QList<qint64> &bookIds,
    BillTimeRange range, const std::function<void(const QList<Bill> &)> &each)
{
    if (bookIds.isEmpty())
        return true;
    // listByTime's conditions per book, in one statement. One book comes in
    // the table's order as listByTime reads it; more books in the order the
    // statistics sorts them into (a missing pack id as -1).
    QStringList books;
    QVariantList args;
    for (qint64 bookId : bookIds) {
        if (bookId == -1) {
            books << QStringLiteral(
                "((userid=? OR userid='') AND bookid=? AND time>=? AND time<=? AND status!=?)");
            args << userId << -1 << range.start << range.end << 0;
        } else {
            books << QStringLiteral("(bookid=? AND time>=? AND time<=? AND status!=?)");
            args << bookId << range.start << range.end << 0;
        }
    }
    const QString sql = QStringLiteral("SELECT id, bookid, time, packid, type, status, money, cateid, extra, "
                                       "userid, username, images FROM user_bill WHERE ")
        + books.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY ")
        + (bookIds.size() == 1 ? BillDao::buildOrderCols()
                               : QStringLiteral("time DESC, ifnull(packid,-1) DESC, id DESC"));
    constexpr qsizetype kSlice = 4096;
    QSqlQuery q = c.cursor(sql, args);
    RowCache cache;
    QList<Bill> slice;
    slice.reserve(kSlice);
    const auto hand = [&] {
        each(BillDao::_assemble(c, std::move(slice), true));
        slice = QList<Bill>();
        slice.reserve(kSlice);
    };
    try {
        while (q.next()) {
            Bill &b = slice.emplace_back();
            b.id = columnInt(q.value(0));
            b.bookId = columnOptInt(q.value(1)).value_or(-1);
            b.time = columnInt(q.value(2));
            b.packId = columnOptInt(q.value(3)).value_or(-1);
            b.type = int(columnInt(q.value(4)));
            b.status = int(columnInt(q.value(5)));
            const QVariant money = q.value(6);
            if (money.isNull() || (money.typeId() != QMetaType::Double && !isInteger(money)))
                return false;
            b.money = money.toDouble();
            b.cateid = columnOptInt(q.value(7));
            if (const auto extra = columnText(q.value(8)))
                b.extra = cache.extra(*extra);
            const auto userid = columnText(q.value(9));
            if (!userid)
                return false;
            keepShared(cache.userid, *userid, b.userid);
            keepShared(cache.userName, columnText(q.value(10)), b.userName);
            if (const auto images = columnText(q.value(11))) {
                Json map = Json::object();
                map["images"] = toStd(*images);
                b.images = parseJsonImages(map);
            } else {
                b.images = QStringList();
            }
            if (slice.size() == kSlice)
                hand();
        }
    } catch (const Unusual &) {
        return false;
    } catch (const std::exception &) {
        // The whole reader leaves such a row out and logs it.
        return false;
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError(), sql);
    if (!slice.isEmpty())
        hand();
    return true;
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
        if (kept != i)
            data[kept] = std::move(bill);
        ++kept;
    }
    bills.erase(bills.begin() + kept, bills.end());
    preload(c, caches, bills.constData(), bills.size(), loadCategory, options.loadParentCategory);
    for (Bill &bill : bills) {
        if (loadCategory && bill.cateid && *bill.cateid != 0)
            attachCategory(bill, caches, options.loadParentCategory);
        attachTags(bill, caches);
    }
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
