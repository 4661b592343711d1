/*
 * Loads what the book screens show, either from the server or from the local tables, and hands it
 * back as a result that holds a value or a failure. Covers and book types have the same three
 * parts: read the local list, ask whether it is due, then fetch, which returns the server's list
 * and stores it in the background. The calls are independent, and it is the caller that joins the
 * three parts. Member loading differs in that it reports to a view.
 */
#include "core/book/book_reads_presenter.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/book_member_dao.h"
#include "database/book_type_dao.h"
#include "database/kv_dao.h"

#include <QPointer>

namespace {
QString uid()
{
    return SessionContext::instance().loginUserId();
}

const QString kTypeRefreshKey = QStringLiteral("book_type_refresh");
} // namespace

BookMemberPresenterImpl::BookMemberPresenterImpl(BookMemberView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

QCoro::Task<Done> BookMemberPresenterImpl::getMembers(QString uid, qint64 bookId)
{
    // The presenter can be destroyed while the reply is under way, so `self` is tested before any
    // member is touched.
    QPointer<BookMemberPresenterImpl> self = this;
    auto call = serverResult([=] { return BookAPI().members(uid, bookId); });
    Result<QList<BookMember>> r = co_await std::move(call);
    // With the presenter gone, a good reply still ends as done, but no view is told and no rows
    // are saved.
    if (!self || !r)
        co_return r ? Done(std::monostate {}) : Done(r.failure());
    if (_view)
        _view->onGetMembers(r.value());
    std::vector<BookMember> rows(r.value().begin(), r.value().end());
    // The view already has the members, so the save is not waited for and does not affect the
    // returned result.
    fireAndForget(BookMemberDao().saveMembers(std::move(rows), bookId), "book members");
    co_return Done(std::monostate {});
}

QCoro::Task<Result<int>> BookReadsPresenter::countBills(qint64 bookId)
{
    return tableResult(BillDao().countBillsByBookId(bookId));
}

QCoro::Task<Result<BookDeleteCheckResult>> BookReadsPresenter::deleteCheck(qint64 bookId)
{
    // Read at the time of the call and copied into the request, so the request keeps this user
    // whatever the session does later.
    const QString user = uid();
    return backgroundResult([=] { return BookAPI().deleteCheck(user, bookId); });
}

QCoro::Task<Result<QString>> BookReadsPresenter::inviteCode(qint64 bookId)
{
    const QString user = uid();
    return serverResult([=] { return BookAPI().getInviteCode(user, bookId); });
}

QCoro::Task<Result<Book>> BookReadsPresenter::bookByCode(QString code)
{
    const QString user = uid();
    return serverResult([=] { return BookAPI().getBookInfoByCode(user, code); });
}

QCoro::Task<Result<QStringList>> BookReadsPresenter::localCovers()
{
    return tableResult(KVDao().loadBookCovers());
}

bool BookReadsPresenter::coversDue(const QStringList &local)
{
    // An empty list is due whatever the stored time says; otherwise the limit is 86400000 ms, one
    // day.
    return local.isEmpty() || isExpired(KVDao::kBookCoversRefresh, kCoverLimitMs);
}

QCoro::Task<Result<QStringList>> BookReadsPresenter::fetchCovers()
{
    auto call = backgroundResult([] { return BookAPI().coverList(); });
    Result<QList<QString>> r = co_await std::move(call);
    if (!r)
        co_return r.failure();
    const QStringList covers(r.value().begin(), r.value().end());
    // The cache outlives the sheet; its write is not waited for.
    fireAndForget(
        [](QStringList list) -> QCoro::Task<> {
            // The list comes in as a parameter because the coroutine keeps its parameters, while
            // captures would die with the temporary lambda at the first suspension.
            auto write = KVDao().saveBookCovers(std::move(list));
            co_await std::move(write);
        }(covers),
        "book covers");
    co_return covers;
}

QCoro::Task<Result<QList<BookType>>> BookReadsPresenter::localTypes()
{
    // The DAO outlives the read: its listing resumes on it to parse the rows.
    BookTypeDao dao;
    auto read = tableResult(dao.listAll());
    Result<std::vector<Json>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    QList<BookType> out;
    for (const Json &row : rows.value())
        if (auto t = BookType::fromJson(row))
            out << *t;
    co_return out;
}

bool BookReadsPresenter::typesDue(const QList<BookType> &local)
{
    // The same test as for covers, with a limit of 7200000 ms, two hours.
    return local.isEmpty() || isExpired(kTypeRefreshKey, kTypeLimitMs);
}

QCoro::Task<Result<QList<BookType>>> BookReadsPresenter::fetchTypes()
{
    auto call = backgroundResult([] { return BookAPI().typeList(); });
    Result<QList<BookType>> r = co_await std::move(call);
    if (!r)
        co_return r;
    // Reached only after a good reply, so a failed fetch leaves the types due.
    recordExpire(kTypeRefreshKey);
    QList<Json> rows;
    for (const BookType &t : r.value())
        rows << t.toJson();
    fireAndForget(
        [](QList<Json> rows) -> QCoro::Task<> {
            for (const Json &row : rows) {
                // One row at a time, each write finished before the next starts; the rows are a
                // parameter for the same reason as the covers above.
                auto write = BookTypeDao().insertOrReplace(row);
                co_await std::move(write);
            }
        }(rows),
        "book types");
    co_return r;
}
