/*
 * Reads the user's instalment plans from the local table in the chosen order and completes them
 * with the category and tags they name. A read goes from readLocal to loadFromDB, which turns the
 * sort type into an ordering text, waits for the rows and hands them to attachRecords. A failed
 * row read is passed on as it is, without any lookups. The lookups share two maps that live for
 * one read, so a later read picks up changed categories and tags.
 */
#include "core/cycle/installment/installment_list_presenter_impl.h"

#include "core/functions.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"

#include <map>

namespace installment_list_detail {
// Categories and tags once per id within one read.
QCoro::Task<std::vector<Installment>> attachRecords(std::vector<Installment> plans)
{
    // The maps treat a miss differently: a tag id that finds nothing is remembered as an empty
    // optional and not queried again, while a category that finds nothing leaves no entry.
    std::map<qint64, Category> categories;
    std::map<QString, std::optional<Tag>> tags;
    for (Installment &plan : plans) {
        if (!plan.data)
            continue;
        InstallmentData &data = *plan.data;
        if (!data.category && data.cateid) {
            const qint64 id = *data.cateid;
            const auto cached = categories.find(id);
            if (cached != categories.end()) {
                data.category = cached->second;
            } else {
                CategoryDao dao;
                auto read = dao.findById(id);
                const std::optional<Category> found = co_await std::move(read);
                // One not found is looked up again for the next plan naming it.
                if (found) {
                    data.category = *found;
                    categories.emplace(id, *found);
                }
            }
        }
        if (data.tagIds && !data.tagIds->isEmpty()) {
            for (const QString &id : *data.tagIds) {
                auto cached = tags.find(id);
                if (cached == tags.end()) {
                    TagDao dao;
                    auto read = dao.findById(id);
                    std::optional<Tag> found = co_await std::move(read);
                    cached = tags.emplace(id, std::move(found)).first;
                }
                if (cached->second) {
                    // The list is created with the first tag found, so a plan whose tag ids all
                    // lead nowhere keeps tagList unset instead of empty.
                    if (!data.tagList)
                        data.tagList = QList<Tag>();
                    data.tagList->append(*cached->second);
                }
            }
        }
    }
    co_return plans;
}
} // namespace installment_list_detail

InstallmentListPresenterImpl::InstallmentListPresenterImpl(InstallmentListView *view, QObject *parent)
    : CycleTablePresenter(view, kSortKey, kRefreshKey, kRefreshMs, parent)
{
}

// Type 5 orders by an expression, not a column: a row with totalcount 12 and count 4 sorts as 8.
// An unknown type falls back to createtime, so the ordering text is one of these literals whatever
// number comes in.
QString InstallmentListPresenterImpl::orderColumn(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("status");
    case 2:
        return QStringLiteral("totalmoney");
    case 3:
        return QStringLiteral("money");
    case 4:
        return QStringLiteral("starttime");
    case 5:
        return QStringLiteral("(totalcount-count)");
    default:
        return QStringLiteral("createtime");
    }
}

QCoro::Task<Result<std::vector<Installment>>> InstallmentListPresenterImpl::loadFromDB(
    QString userId, SortFilter sort)
{
    auto read = readOrdered(std::move(userId), orderColumn(sort.field), sort.ascending);
    Result<std::vector<Installment>> rows = co_await std::move(read);
    if (!rows)
        co_return rows;
    auto attach = tableResult(installment_list_detail::attachRecords(std::move(rows).value()));
    co_return co_await std::move(attach);
}

QCoro::Task<Result<std::vector<Installment>>> InstallmentListPresenterImpl::readLocal(
    QString userId, SortFilter sort)
{
    return loadFromDB(std::move(userId), sort);
}
