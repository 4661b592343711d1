#include "core/category/manage_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv_keys.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/bill_dao.h"

#include <QPointer>

namespace {

QString loginUserId()
{
    return SessionContext::instance().loginUserId();
}

Failure cancelledFailure()
{
    return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
}

} // namespace

ManagePresenter::ManagePresenter(QObject *parent)
    : BasePresenter(parent)
{
}

bool ManagePresenter::needRefresh(qint64 bookId, int type)
{
    return isExpired(KVKeys::getCategoryRefreshTime(bookId, type), kRefreshLimitMs);
}

QCoro::Task<Result<CategoryTypeLists>> ManagePresenter::refresh(qint64 bookId, int type)
{
    QPointer self = this;
    const quint64 download = ++_downloads;
    const QString uid = loginUserId();
    Result<QList<Category>> reply = co_await _requestList(uid, bookId, type);
    if (!self)
        co_return cancelledFailure();
    // A failure keeps the local rows and the refresh times as they were.
    if (!reply)
        co_return reply.failure();
    // A later download of this presenter answers instead.
    if (download != _downloads)
        co_return cancelledFailure();
    CategoryTypeLists lists;
    for (const Category &c : reply.value()) {
        if (c.type == 0)
            lists.expense.append(c);
        else if (c.type == 1)
            lists.income.append(c);
    }
    if (!lists.expense.isEmpty()) {
        Done saved = co_await saveList(lists.expense, 0, true);
        if (!self)
            co_return cancelledFailure();
        if (!saved)
            co_return saved.failure();
    }
    if (!lists.income.isEmpty()) {
        Done saved = co_await saveList(lists.income, 1, true);
        if (!self)
            co_return cancelledFailure();
        if (!saved)
            co_return saved.failure();
    }
    if (type == -1) {
        recordExpire(KVKeys::getCategoryRefreshTime(bookId, 0));
        recordExpire(KVKeys::getCategoryRefreshTime(bookId, 1));
    } else {
        recordExpire(KVKeys::getCategoryRefreshTime(bookId, type));
    }
    co_return lists;
}

QCoro::Task<Done> ManagePresenter::submit(
    std::optional<qint64> bookId, qint64 parentId, qint64 id, QString name, QString icon, int type)
{
    QPointer self = this;
    const QString uid = loginUserId();
    // Stored and announced even when the page has closed; a row that cannot
    // be written (or is not) says so and forces a sync.
    auto write = WriteService::submit(
        "category", [=] { return CategoryAPI().submit(uid, bookId, parentId, id, name, icon, type); },
        [](Category accepted) { return CategoryDao().insertOrReplace(std::move(accepted)); },
        [](const Category &accepted, bool) {
            eventBus().sendEvent(QStringLiteral("category.update"), accepted.type);
        });
    Result<Category> saved = co_await std::move(write);
    if (!self)
        co_return cancelledFailure();
    if (!saved)
        co_return saved.failure();
    co_return Done(std::monostate {});
}

QCoro::Task<Result<SubmitMultipleResult>> ManagePresenter::submitMultiple(
    std::optional<qint64> bookId, qint64 parentId, QList<CategoryIcon> icons, int type)
{
    QPointer self = this;
    Json array = Json::array();
    for (const CategoryIcon &icon : icons) {
        if (icon.groupName && !icon.groupName->isEmpty())
            continue; // a group heading, not an icon
        array.push_back(icon.toJson());
    }
    const QString uid = loginUserId();
    APIResult<QList<Category>> reply = co_await _requestSubmitMultiple(uid, bookId, parentId, array, type);
    if (!self)
        co_return cancelledFailure();
    Result<QList<Category>> created = resultOf(reply);
    if (!created)
        co_return created.failure();
    std::vector<Category> rows(created.value().begin(), created.value().end());
    auto write = WriteService::stored("categories", _dao.saveAll(std::move(rows)));
    Done saved = co_await std::move(write);
    if (!saved)
        co_return saved.failure();
    if (!self)
        co_return cancelledFailure();
    SubmitMultipleResult out;
    out.saved = true;
    if (reply.json && reply.json->is_object() && reply.json->contains("repeats"))
        out.repeats = (*reply.json)["repeats"];
    eventBus().sendEvent(QStringLiteral("category.reorder"), type);
    co_return out;
}

QCoro::Task<Done> ManagePresenter::reOrder(QList<Category> categories, int type, bool roots)
{
    QPointer self = this;
    QList<qint64> ids;
    for (int i = 0; i < categories.size(); ++i) {
        categories[i].sort = i;
        if (categories[i].id)
            ids << *categories[i].id;
    }
    const QString uid = loginUserId();
    Result<EmptyValue> reply = co_await _requestReorder(uid, ids);
    if (!self)
        co_return cancelledFailure();
    if (!reply)
        co_return reply.failure();
    Done saved = co_await saveList(categories, type, roots);
    if (!self)
        co_return cancelledFailure();
    if (!saved)
        co_return saved;
    eventBus().sendEvent(QStringLiteral("category.reorder"), type);
    co_return Done(std::monostate {});
}

QCoro::Task<Result<CategoryDeleteCheck>> ManagePresenter::deleteCheck(qint64 id)
{
    const QString uid = loginUserId();
    return serverResult([=] { return CategoryAPI().deleteCheck(uid, id); });
}

QCoro::Task<Done> ManagePresenter::deleteCategory(qint64 id, qint64 newId, std::optional<qint64> bookId)
{
    QPointer self = this;
    const QString uid = loginUserId();
    Result<qint64> reply = co_await _requestDelete(uid, id, newId);
    if (!self)
        co_return cancelledFailure();
    if (!reply)
        co_return reply.failure();
    if (reply.value() == 1) {
        Result<bool> removed = co_await tableResult(_dao.deleteByKey(id));
        if (!self)
            co_return cancelledFailure();
        if (!removed)
            co_return removed.failure();
    }
    // The bills follow to the category that takes them over, whatever "v" said.
    Json values { { "cateid", newId > 0 ? newId : qint64(-1) } };
    if (bookId)
        values["bookid"] = *bookId;
    BillDao bills;
    const QStringList where { QStringLiteral("cateid") };
    const QVariantList args { id };
    auto update = bills.updateFieldsBy(where, args, values);
    Result<int> moved = co_await tableResult(std::move(update));
    if (!self)
        co_return cancelledFailure();
    if (!moved)
        co_return moved.failure();
    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    co_return Done(std::monostate {});
}

QCoro::Task<Result<QList<Category>>> ManagePresenter::loadSubList(qint64 parentId)
{
    auto read = tableResult(_dao.getSubList(loginUserId(), parentId));
    Result<std::vector<Category>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return QList<Category>(rows.value().begin(), rows.value().end());
}

QCoro::Task<Result<QList<Category>>> ManagePresenter::_requestList(QString uid, qint64 bookId, int type)
{
    return serverResult([=] { return CategoryAPI().list(uid, bookId, type); });
}

QCoro::Task<APIResult<QList<Category>>> ManagePresenter::_requestSubmitMultiple(
    QString uid, std::optional<qint64> bookId, qint64 parentId, Json array, int type)
{
    return requests().run([=] { return CategoryAPI().submitMultiple(uid, bookId, parentId, array, type); });
}

QCoro::Task<Result<EmptyValue>> ManagePresenter::_requestReorder(QString uid, QList<qint64> ids)
{
    return serverResult([=] { return CategoryAPI().reorder(uid, ids); });
}

QCoro::Task<Result<qint64>> ManagePresenter::_requestDelete(QString uid, qint64 id, qint64 newId)
{
    return serverResult([=] { return CategoryAPI().deleteCategory(uid, id, newId); });
}
