#include "core/cycle/installment/installment_list_presenter_impl.h"

#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/installment_api.h"
#include "core/session/session_context.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "database/tag_dao.h"

#include <QPointer>

#include <map>

namespace installment_list_detail {
QCoro::Task<> replaceTable(std::vector<Installment> plans)
{
    // One transaction: a failing insert leaves the old rows in place.
    InstallmentDao dao;
    auto write = dao.saveAll(std::move(plans), true);
    co_await std::move(write);
}

// Categories and tags once per id within one read.
QCoro::Task<std::vector<Installment>> attachRecords(std::vector<Installment> plans)
{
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
    : Presenter(parent)
    , _view(view)
{
    const auto stored = KV::getUserString(QString::fromLatin1(kSortKey));
    _sort = (stored ? SortFilter::parse(*stored) : std::nullopt).value_or(SortFilter(0, false));
}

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
    InstallmentDao::ListOptions options;
    options.orderCols = std::vector<OrderByCol> { { orderColumn(sort.field), sort.ascending } };
    const QStringList wheres { QStringLiteral("userid") };
    const QVariantList args { userId };
    InstallmentDao dao;
    auto read = tableResult(dao.listAll(wheres, args, options));
    Result<std::vector<Installment>> rows = co_await std::move(read);
    if (!rows)
        co_return rows;
    auto attach = tableResult(installment_list_detail::attachRecords(std::move(rows).value()));
    co_return co_await std::move(attach);
}

void InstallmentListPresenterImpl::deliver(std::optional<std::vector<Installment>> list)
{
    if (_view)
        _view->onGetList(std::move(list));
}

QCoro::Task<> InstallmentListPresenterImpl::loadList(bool byUser)
{
    QPointer self = this;
    if (!_localLoaded) {
        const QString userId = SessionContext::instance().loginUserId();
        auto read = loadFromDB(userId, _sort);
        Result<std::vector<Installment>> local = co_await std::move(read);
        if (!self)
            co_return;
        std::vector<Installment> rows = local ? std::move(local).value() : std::vector<Installment>();
        _localLoaded = true;
        const bool empty = rows.empty();
        deliver(std::move(rows));
        if (!empty && !isExpired(QString::fromLatin1(kRefreshKey), kRefreshMs))
            co_return;
    }
    co_await loadFromAPI(byUser);
}

QCoro::Task<> InstallmentListPresenterImpl::loadFromAPI(bool byUser)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const QString sortValue = _sort.getValue();
    auto start = [userId, sortValue] { return InstallmentAPI().list(userId, sortValue); };
    auto call = byUser ? serverResult(start) : backgroundResult(start);
    const Result<QList<Installment>> fetched = co_await std::move(call);
    if (!self || fetched.cancelled())
        co_return;
    if (!fetched) {
        // The shown rows and the refresh time stay: the next load asks again.
        deliver(std::nullopt);
        co_return;
    }
    std::vector<Installment> plans(fetched.value().begin(), fetched.value().end());
    auto write = tableResult(installment_list_detail::replaceTable(std::move(plans)));
    const Result<std::monostate> stored = co_await std::move(write);
    if (!self)
        co_return;
    if (!stored) {
        deliver(std::nullopt);
        co_return;
    }
    recordExpire(QString::fromLatin1(kRefreshKey));
    auto read = loadFromDB(userId, _sort);
    Result<std::vector<Installment>> local = co_await std::move(read);
    if (!self)
        co_return;
    deliver(local ? std::optional<std::vector<Installment>>(std::move(local).value()) : std::nullopt);
}

QCoro::Task<> InstallmentListPresenterImpl::refreshLocal()
{
    QPointer self = this;
    _localLoaded = false;
    auto read = loadFromDB(SessionContext::instance().loginUserId(), _sort);
    Result<std::vector<Installment>> local = co_await std::move(read);
    if (self && local)
        deliver(std::move(local).value());
}

QCoro::Task<> InstallmentListPresenterImpl::sort(int type, bool ascending)
{
    QPointer self = this;
    _sort = SortFilter(type, ascending);
    auto read = loadFromDB(SessionContext::instance().loginUserId(), _sort);
    Result<std::vector<Installment>> local = co_await std::move(read);
    if (!self)
        co_return;
    if (local)
        deliver(std::move(local).value());
    KV::saveUserString(QString::fromLatin1(kSortKey), _sort.getValue());
}

QCoro::Task<> InstallmentListPresenterImpl::chooseSortType(int type)
{
    const bool ascending = type == _sort.field ? !_sort.ascending : _sort.ascending;
    co_await sort(type, ascending);
}
