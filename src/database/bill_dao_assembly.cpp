// Row assembly of the bill table: rows become bills with their category,
// tags and refund and reimbursement sub-bills, and the look-up by id.
#include "database/bill_dao.h"

#include <QHash>
#include <QLoggingCategory>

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
    // A cached entry without value records a row without a category.
    QHash<qint64, std::optional<Category>> categories;
    QHash<QString, std::optional<Tag>> tags;
};

void attachCategory(SqlConnection &c, Bill &bill, AssemblyCaches &caches, bool loadParent)
{
    const qint64 cateId = *bill.cateid;
    qint64 parentId = -1;
    const auto cached = caches.categories.constFind(cateId);
    if (cached == caches.categories.cend()) {
        const auto rows = c.query(QStringLiteral("category"), QStringLiteral("id = ?"), { cateId }, QString(), 1);
        if (!rows.empty()) {
            std::optional<Category> category;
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
    auto found = readCategory(c, parentId);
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

} // namespace

QList<Bill> BillDao::_listFromDB(SqlConnection &c, const std::vector<Json> &rows, bool loadCategory,
                                 const AssembleOptions &options)
{
    QList<Bill> result;
    if (rows.empty())
        return result;
    const BillDao dao;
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
    QList<Bill> working;
    working.reserve(qsizetype(rows.size()));
    for (const Json &row : rows) {
        auto parsed = dao.parseFromDB(row);
        if (!parsed)
            continue;
        Bill &bill = *parsed;
        if (bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord)
            subBills.insert(bill.id, bill);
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
        working.append(std::move(bill));
    }
    QList<qint64> missing;
    for (qint64 id : toLoad)
        if (!subBills.contains(id))
            missing.append(id);
    const QHash<qint64, Bill> loaded = _getBillsInBatches(c, missing);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        subBills.insert(it.key(), it.value());

    result.reserve(working.size());
    for (Bill &bill : working) {
        if (!subBills.isEmpty()) {
            std::optional<QList<qint64>> bxsKeys;
            if (bill.extra)
                bxsKeys = bill.extra->bxs ? bill.extra->bxs->keys() : QList<qint64>();
            bill.baoxiaoBills = _assembleSubBills(subBills, bxsKeys);
            bill.refundBills = _assembleSubBills(
                subBills, bill.extra ? std::optional(bill.extra->getRefundBillIds()) : std::nullopt);
        }
        if (!options.filter || options.filter(bill))
            result.append(std::move(bill));
    }
    return result;
}

QHash<qint64, Bill> BillDao::_getBillsInBatches(SqlConnection &c, const QList<qint64> &ids)
{
    QHash<qint64, Bill> out;
    const BillDao dao;
    for (qsizetype from = 0; from < ids.size(); from += kSubBillSlice) {
        const QList<qint64> slice = ids.mid(from, kSubBillSlice);
        QStringList marks;
        QVariantList args;
        for (qint64 id : slice) {
            marks << QStringLiteral("?");
            args << QVariant(id);
        }
        // No status condition: a refund deleted locally still shows.
        const auto rows = selectRows(c, QStringLiteral("id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     args);
        for (const Json &row : rows)
            if (auto bill = dao.parseFromDB(row))
                out.insert(bill->id, std::move(*bill));
    }
    return out;
}

std::optional<QList<Bill>> BillDao::_assembleSubBills(const QHash<qint64, Bill> &subBills,
                                                      const std::optional<QList<qint64>> &ids)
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
