/*
 * Moves a book's categories between the server and the local table. refresh splits a download by
 * type, replaces the stored rows and then records the refresh time that needRefresh tests. The
 * writes share one shape: WriteService::submit gets the server call, a store step for what the
 * server accepted, and an event to announce it. Their closures capture values and not the
 * presenter, because they may run after it is gone. loadListOrFetch, refresh and submitMultiple
 * check a QPointer after waiting for the same reason.
 */
#include "core/category/manage_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/kv/kv_keys.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"

#include <QPointer>

namespace {

QString loginUserId()
{
    return SessionContext::instance().loginUserId();
}

// The answer when the presenter was destroyed during a wait or a newer download took over. It
// carries its own kind, so a caller can tell it from a server or table failure.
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
    // The time is kept per book and type, so a fresh expense list says nothing about the income
    // list.
    return isExpired(KVKeys::getCategoryRefreshTime(bookId, type), kRefreshLimitMs);
}

QCoro::Task<Result<QList<Category>>> ManagePresenter::loadListOrFetch(qint64 bookId, int type)
{
    QPointer self = this;
    Result<QList<Category>> local = co_await loadList(bookId, type);
    if (!self)
        co_return cancelledFailure();
    // A read failure, a non-empty list and a signed-out session all end here. Only a successful
    // but empty read of a signed-in user goes on to the server.
    if (!local || !local.value().isEmpty() || !SessionContext::instance().signedIn())
        co_return local;
    Result<CategoryTypeLists> fetched = co_await refresh(bookId, type);
    if (!self)
        co_return cancelledFailure();
    // local is a successful empty list at this point, so a failed or superseded download reaches
    // the caller as "no categories" and not as an error.
    if (!fetched)
        co_return local;
    // Read back from the table instead of using the reply, so the caller gets the same kind of
    // result as from a plain loadList.
    co_return co_await loadList(bookId, type);
}

QCoro::Task<Result<CategoryTypeLists>> ManagePresenter::refresh(qint64 bookId, int type)
{
    QPointer self = this;
    // Taken before the request goes out. If download 1 is still waiting when download 2 starts,
    // _downloads is 2 and the reply to 1 is dropped before anything is stored.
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
    // Categories of a type other than 0 and 1 are left out of both lists and are not stored.
    for (const Category &c : reply.value()) {
        if (c.type == 0)
            lists.expense.append(c);
        else if (c.type == 1)
            lists.income.append(c);
    }
    // An empty list leaves the stored rows of its type alone. saveList finds the book to clear
    // through the first root, and an empty list has none.
    if (!lists.expense.isEmpty()) {
        Done saved = co_await saveList(lists.expense, 0, true);
        if (!self)
            co_return cancelledFailure();
        if (!saved)
            co_return saved.failure();
    }
    // Expense and income are saved in separate transactions. If this one fails, the new expense
    // rows stay, but no refresh time is recorded and the next needRefresh is not told that the
    // download was complete.
    if (!lists.income.isEmpty()) {
        Done saved = co_await saveList(lists.income, 1, true);
        if (!self)
            co_return cancelledFailure();
        if (!saved)
            co_return saved.failure();
    }
    // Recorded only after the saves, so a failed save does not count as a refresh. An empty reply
    // does count. Type -1 covers both lists and therefore sets both times.
    if (type == -1) {
        recordExpire(KVKeys::getCategoryRefreshTime(bookId, 0));
        recordExpire(KVKeys::getCategoryRefreshTime(bookId, 1));
    } else {
        recordExpire(KVKeys::getCategoryRefreshTime(bookId, type));
    }
    co_return lists;
}

// Creates or edits one category. The row that is stored is the server's copy and not the
// arguments, so an id or a value the server assigned ends up in the table.
QCoro::Task<Done> ManagePresenter::submit(
    std::optional<qint64> bookId, qint64 parentId, qint64 id, QString name, QString icon, int type)
{
    const QString uid = loginUserId();
    // Stored and announced even when the page has closed; a row that cannot
    // be written (or is not) says so and forces a sync.
    return writeDone(this,
        WriteService::submit(
            "category", [=] { return CategoryAPI().submit(uid, bookId, parentId, id, name, icon, type); },
            [](Category accepted) { return CategoryDao().insertOrReplace(std::move(accepted)); },
            [](const Category &accepted, bool) {
                // The type comes from the accepted category, not from the caller's argument.
                eventBus().sendEvent(QStringLiteral("category.update"), accepted.type);
            }));
}

namespace {

// The created categories with the reply's "repeats", as one server value.
struct CreatedCategories {
    QList<Category> created;
    std::optional<Json> repeats;
};

// Repacks the API reply so that "repeats" travels inside the value. The store step and the caller
// receive only that value, so a key left in the raw JSON would not reach submitMultiple.
QCoro::Task<APIResult<CreatedCategories>> submitMultipleCall(
    QString uid, std::optional<qint64> bookId, qint64 parentId, Json array, int type)
{
    APIResult<QList<Category>> r = co_await CategoryAPI().submitMultiple(uid, bookId, parentId, array, type);
    std::optional<CreatedCategories> value;
    if (r.data) {
        value = CreatedCategories { *r.data, std::nullopt };
        // is_object is tested first because the key lookup makes sense only on an object. Without
        // the key, repeats stays empty.
        if (r.json && r.json->is_object() && r.json->contains("repeats"))
            value->repeats = (*r.json)["repeats"];
    }
    APIResult<CreatedCategories> out(std::move(value), r.ec, r.em, r.json);
    // The constructor call above does not take this flag, so without the copy a cancelled request
    // would lose its mark.
    out.cancelled = r.cancelled;
    co_return out;
}

} // namespace

// Sends the chosen icons in one request and stores the categories the server created from them.
// The write goes on without the presenter; only the answer to the caller depends on it.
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
    // The store step takes the accepted value, while the repeats are read from the same value
    // after the write has finished.
    auto write = WriteService::submit(
        "categories", [=] { return submitMultipleCall(uid, bookId, parentId, array, type); },
        [](CreatedCategories accepted) {
            return CategoryDao().saveAll(
                std::vector<Category>(accepted.created.begin(), accepted.created.end()));
        },
        [type](const CreatedCategories &, std::monostate) {
            eventBus().sendEvent(QStringLiteral("category.reorder"), type);
        });
    Result<CreatedCategories> saved = co_await std::move(write);
    if (!self)
        co_return cancelledFailure();
    if (!saved)
        co_return saved.failure();
    SubmitMultipleResult out;
    out.saved = true;
    out.repeats = saved.value().repeats;
    co_return out;
}

// Sends the ids in list order; the order of the ids is the new order. Categories without an id are
// skipped, so a list with ids 7, none, 9 is sent as 7, 9.
QCoro::Task<Done> ManagePresenter::reOrder(QList<Category> categories, int type, bool roots)
{
    Q_UNUSED(roots); // only the listed rows change their order, roots or not
    QList<qint64> ids;
    for (int i = 0; i < categories.size(); ++i) {
        categories[i].sort = i;
        if (categories[i].id)
            ids << *categories[i].id;
    }
    const QString uid = loginUserId();
    // Only the order column is written, and only once the server took it.
    return writeDone(this,
        WriteService::submit(
            "category order", [=] { return CategoryAPI().reorder(uid, ids); },
            [ids](EmptyValue) { return CategoryDao().updateSorts(ids); },
            [type](EmptyValue, std::monostate) {
                eventBus().sendEvent(QStringLiteral("category.reorder"), type);
            }));
}

// Asks the server only; nothing is read from or written to the local table.
QCoro::Task<Result<CategoryDeleteCheck>> ManagePresenter::deleteCheck(qint64 id)
{
    const QString uid = loginUserId();
    return serverResult([=] { return CategoryAPI().deleteCheck(uid, id); });
}

QCoro::Task<Done> ManagePresenter::deleteCategory(qint64 id, qint64 newId, std::optional<qint64> bookId)
{
    const QString uid = loginUserId();
    // Any newId that is not positive becomes -1 for the local step: 12 stays 12, while 0 turns
    // into -1. The server still gets newId as it was passed.
    const qint64 target = newId > 0 ? newId : qint64(-1);
    // The category row and every moved bill change together or not at
    // all; the bills follow whatever "v" said.
    return writeDone(this,
        WriteService::submit(
            "category delete", [=] { return CategoryAPI().deleteCategory(uid, id, newId); },
            [=](qint64 v) { return CategoryDao().removeMovingBills(id, v == 1, target, bookId, uid); },
            [](qint64, int) { eventBus().sendEvent(QStringLiteral("bill.main_refresh_local")); }));
}

// Changes the local row only through the category the server sends back, so its level and parent
// are the server's values and are not worked out here.
QCoro::Task<Done> ManagePresenter::changeLevel(qint64 id, qint64 parentId)
{
    const QString uid = loginUserId();
    return writeDone(this,
        WriteService::submit(
            "category level", [=] { return CategoryAPI().changeLevel(uid, id, parentId); },
            [](Category accepted) { return CategoryDao().insertOrReplace(std::move(accepted)); },
            [](const Category &accepted, bool) {
                eventBus().sendEvent(QStringLiteral("category.update"), accepted.type);
            }));
}

// Works like changeLevel with another server call, and stores and announces the returned category
// in the same way.
QCoro::Task<Done> ManagePresenter::moveSubCategory(qint64 id, qint64 parentId)
{
    const QString uid = loginUserId();
    return writeDone(this,
        WriteService::submit(
            "category move", [=] { return CategoryAPI().moveSubCategory(uid, id, parentId); },
            [](Category accepted) { return CategoryDao().insertOrReplace(std::move(accepted)); },
            [](const Category &accepted, bool) {
                eventBus().sendEvent(QStringLiteral("category.update"), accepted.type);
            }));
}

QCoro::Task<Result<QList<Category>>> ManagePresenter::loadSubList(qint64 parentId)
{
    // Reads the table only. Unlike loadListOrFetch, an empty result does not start a download.
    auto read = tableResult(_dao.getSubList(loginUserId(), parentId));
    Result<std::vector<Category>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return QList<Category>(rows.value().begin(), rows.value().end());
}

QCoro::Task<Result<QList<Category>>> ManagePresenter::_requestList(QString uid, qint64 bookId, int type)
{
    return backgroundResult([=] { return CategoryAPI().list(uid, bookId, type); });
}
