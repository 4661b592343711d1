/*
 * Loads the user's books from the local table, asks the server when that copy is stale, and brings
 * table, view and current book in line with the answer. refresh reports the local list first;
 * _loadFromAPI then requests, stores, sorts and reports the new one, and last compares the current
 * book. A load carries a number taken from _loads, so one that was overtaken stays silent. Reading
 * and replacing rows share the same conditions and arguments.
 */
#include "core/book/book_list_presenter.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/network/api/book_api.h"
#include "core/session/session_context.h"
#include "database/base_dao.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"
#include "database/dao_support.h"

#include <algorithm>

namespace {

QString loginUserId()
{
    return SessionContext::instance().loginUserId();
}

// The range of a book's time configuration, none without one.
std::optional<QString> rangeOf(const Book &book)
{
    if (!book.config)
        return std::nullopt;
    return book.config->range;
}

// Takes the members by value: the caller does not wait, so the coroutine frame must own them until
// the last book is written. It uses no presenter, which may be gone by then.
QCoro::Task<> saveMembersInTurn(std::vector<std::pair<qint64, QList<BookMember>>> members)
{
    BookMemberDao dao;
    for (auto &[bookId, list] : members) {
        std::vector<BookMember> rows(list.begin(), list.end());
        co_await dao.saveMembers(std::move(rows), bookId);
    }
}

} // namespace

BookListPresenterImpl::BookListPresenterImpl(BookListView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

QString BookListPresenterImpl::refreshKey(int filter)
{
    return QStringLiteral("book_refresh_") + QString::number(filter);
}

// The placeholders must match _getQueryArgs in number and order: user id twice, then the filter
// unless it is kAll.
QStringList BookListPresenterImpl::_getQueryWheres(int filter)
{
    QStringList wheres { QStringLiteral("(userid=? OR memberid=?)") };
    if (filter != BookVisibility::kAll)
        wheres << QStringLiteral("visible=?");
    return wheres;
}

QVariantList BookListPresenterImpl::_getQueryArgs(int filter)
{
    const QString uid = loginUserId();
    QVariantList args { uid, uid };
    if (filter != BookVisibility::kAll)
        args << filter;
    return args;
}

QCoro::Task<Result<QList<Book>>> BookListPresenterImpl::loadFromDB(int filter)
{
    BookDao dao;
    BookDao::ListOptions options;
    options.whereEquals = false;
    // _sortBookList repeats this order in memory for server lists, so the two must change
    // together.
    options.orderCols
        = std::vector<OrderByCol> { { QStringLiteral("visible"), false }, { QStringLiteral("sort"), true },
              { QStringLiteral("createtime"), true }, { QStringLiteral("bookid"), true } };
    auto read = tableResult(dao.listAll(_getQueryWheres(filter), _getQueryArgs(filter), options));
    Result<std::vector<Book>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return QList<Book>(rows.value().begin(), rows.value().end());
}

bool BookListPresenterImpl::needRefresh(const std::optional<QList<Book>> &list, int filter) const
{
    // all_of is true for an empty list, so no rows at all counts as stale, just like a list with
    // only the default book -1.
    if (!list || std::all_of(list->begin(), list->end(), [](const Book &b) { return b.bookId == -1; }))
        return true;
    // A save with kAll stamps the visible and hidden keys and none of its own, so either one being
    // past the 12 hours (43200000 ms) makes the full list stale.
    if (filter == BookVisibility::kAll)
        return isExpired(refreshKey(BookVisibility::kVisible), kRefreshLimitMs)
            || isExpired(refreshKey(BookVisibility::kHidden), kRefreshLimitMs);
    return isExpired(refreshKey(filter), kRefreshLimitMs);
}

void BookListPresenterImpl::_report(quint64 load, int filter, std::optional<QList<Book>> list, bool finished)
{
    // A superseded load must not end the busy state of the newer one. The default book goes only
    // into the view's copy, not into the list that is stored or returned.
    if (_view && !_superseded(load))
        _view->onGetList(
            list ? std::optional(withDefaultBook(std::move(*list), filter)) : std::nullopt, finished);
}

QList<Book> BookListPresenterImpl::withDefaultBook(QList<Book> list, int filter)
{
    // A list that already has -1 comes back unchanged, so a second call adds no duplicate; [5, 8]
    // becomes [-1, 5, 8].
    if (filter == BookVisibility::kHidden
        || std::any_of(list.begin(), list.end(), [](const Book &b) { return b.bookId == -1; }))
        return list;
    list.prepend(Book::newDefaultBook());
    return list;
}

QCoro::Task<Done> BookListPresenterImpl::refresh(int filter, bool force)
{
    QPointer self = this;
    // Taken before the first wait and used for the local and the server step, so a later refresh
    // overtakes both.
    const quint64 load = ++_loads;
    if (!force) {
        Result<QList<Book>> local = co_await loadFromDB(filter);
        if (!self)
            co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
        if (!local)
            co_return local.failure();
        const bool stale = needRefresh(local.value(), filter);
        _report(load, filter, local.value(), !stale);
        if (!stale)
            co_return Done(std::monostate {});
    }
    if (!SessionContext::instance().signedIn())
        co_return Done(std::monostate {});
    Result<QList<Book>> remote = co_await _loadFromAPI(filter, load);
    // Only a table failure is passed on; a failed request returns success here, as its end is told
    // to the view through _report.
    if (!remote && remote.failure().kind == Failure::Kind::Table)
        co_return remote.failure();
    co_return Done(std::monostate {});
}

QCoro::Task<Result<QList<Book>>> BookListPresenterImpl::loadFromAPI(int filter)
{
    return _loadFromAPI(filter, ++_loads);
}

QCoro::Task<Result<QList<Book>>> BookListPresenterImpl::_loadFromAPI(int filter, quint64 load)
{
    QPointer self = this;
    const QString uid = loginUserId();
    Result<QList<Book>> result = co_await _requestList(uid, filter);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!result) {
        _report(load, filter, std::nullopt, true);
        co_return result;
    }
    // A newer load answers for the view and the table; a list asked for
    // another account must not replace this one's rows nor mark them fresh.
    if (_superseded(load) || loginUserId() != uid)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    QList<Book> list = std::move(result).value();
    // Nothing is awaited between the account check and the arguments saveNewBookList builds, so
    // its delete concerns the account the list was requested for.
    Done saved = co_await saveNewBookList(list, filter);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!saved) {
        _report(load, filter, std::nullopt, true);
        co_return saved.failure();
    }
    if (_superseded(load))
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    _sortBookList(list);
    _report(load, filter, list, true);
    _checkCurrentBookChange(list);
    co_return list;
}

QCoro::Task<Result<QList<Book>>> BookListPresenterImpl::_requestList(QString uid, int filter)
{
    return backgroundResult([=] { return BookAPI().list(uid, filter); });
}

QCoro::Task<Done> BookListPresenterImpl::saveNewBookList(QList<Book> list, int filter)
{
    // The same condition as the local read: a book the server no longer returns loses its row,
    // being deleted here and not written again.
    const QString where = dao_sql::generateWhereAndSQL(_getQueryWheres(filter), false);
    const QVariantList args = _getQueryArgs(filter);
    std::vector<Json> rows;
    std::vector<std::pair<qint64, QList<BookMember>>> members;
    for (const Book &b : list) {
        rows.push_back(b.toJson());
        if (b.members && !b.members->isEmpty())
            members.emplace_back(b.bookId, *b.members);
    }
    // The old rows go only together with the new ones being written.
    const QString table = BookDao::kTable;
    auto write = DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            c.remove(table, where, args);
            dao_support::saveOn(c, table, rows);
        });
    });
    Done done = co_await tableResult(std::move(write));
    // After a failed write the refresh times stay as they were, so a stale list remains stale.
    if (!done)
        co_return done;
    // Members are written outside the book transaction; the result neither waits for them nor
    // tells of their failure.
    if (!members.empty())
        fireAndForget(saveMembersInTurn(std::move(members)), "book members");
    // An empty answer clears the rows but records no time, so the next refresh asks the server
    // again.
    if (!list.isEmpty()) {
        if (filter == BookVisibility::kAll) {
            recordExpire(refreshKey(BookVisibility::kVisible));
            recordExpire(refreshKey(BookVisibility::kHidden));
        } else {
            recordExpire(refreshKey(filter));
        }
    }
    co_return done;
}

void BookListPresenterImpl::_sortBookList(QList<Book> &list)
{
    // Visibility outranks the order value: a book with visible 1 and sort 2 precedes one with
    // visible 0 and sort 1. The book id settles the last tie.
    std::stable_sort(list.begin(), list.end(), [](const Book &a, const Book &b) {
        if (a.visible != b.visible)
            return a.visible > b.visible;
        // A book without an order value comes first, as the local query has it.
        if (a.sort != b.sort)
            return a.sort < b.sort;
        if (a.createtimeInSec != b.createtimeInSec)
            return a.createtimeInSec < b.createtimeInSec;
        return a.bookId < b.bookId;
    });
}

void BookListPresenterImpl::_checkCurrentBookChange(const QList<Book> &list)
{
    BookManager &books = BookManager::instance();
    // A copy, since the manager is updated before the old name, cover and range are compared.
    const Book current = books.currentBook();
    const auto found
        = std::find_if(list.begin(), list.end(), [&](const Book &b) { return b.bookId == current.bookId; });
    // The default book -1 is no row of a server list, so having it as the current book also ends
    // here.
    if (found == list.end()) {
        books.switch2Default();
        return;
    }
    books.updateCurrentBook(*found);
    // At most one event goes out: when name and range both changed, only book.submit is sent.
    if (!strEquals(current.name, found->name) || !strEquals(current.cover, found->cover)) {
        eventBus().sendEvent(QStringLiteral("book.submit"), QVariant::fromValue(current));
        return;
    }
    if (!strEquals(rangeOf(current), rangeOf(*found)))
        eventBus().sendEvent(QStringLiteral("book.rangechanged"));
}
