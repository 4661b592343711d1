#pragma once

#include "bean/filter/sort_filter.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "database/base_dao.h"

#include <QList>
#include <QPointer>

#include <optional>
#include <vector>

// The load rule the cycle lists share: the local table first, the server
// when the table is empty, its refresh time has run out, or on every later
// load. A server list replaces the table whole; a failed server load keeps
// the shown rows and the refresh time, so the next load asks again. The
// chosen order is stored for the user.
template<typename T> class CycleListPresenter : public Presenter {
public:
    using Rows = std::vector<T>;

    const SortFilter &sortFilter() const { return _sort; }
    bool localLoaded() const { return _localLoaded; }
    // Why the last server load failed; none after one that succeeded.
    const std::optional<Failure> &loadFailure() const { return _failure; }

protected:
    CycleListPresenter(const char *sortKey, const char *refreshKey, qint64 refreshMs, QObject *parent)
        : Presenter(parent)
        , _sortKey(QString::fromLatin1(sortKey))
        , _refreshKey(QString::fromLatin1(refreshKey))
        , _refreshMs(refreshMs)
    {
        const auto stored = KV::getUserString(_sortKey);
        _sort = (stored ? SortFilter::parse(*stored) : std::nullopt).value_or(SortFilter(0, false));
    }

    // The user's local rows in that order.
    virtual QCoro::Task<Result<Rows>> readLocal(QString userId, SortFilter sort) = 0;
    // The server's list for the user.
    virtual QCoro::Task<APIResult<QList<T>>> fetchList(QString userId, QString sortValue) = 0;
    // Replaces the table in one transaction: a failing insert leaves the old rows.
    virtual QCoro::Task<> replaceTable(Rows rows) = 0;
    // Hands a list to the view; none after a failed server load.
    virtual void deliver(std::optional<Rows> list) = 0;
    // After the rows of the table were shown, when no later load replaces them.
    virtual QCoro::Task<> afterShown(Rows) { co_return; }

    // `byUser`: the user asked (pull, refresh button); a load nobody asked
    // for says nothing when the network is down.
    // Loads can overlap (a pull while the first load still waits): only the
    // latest one shows or stores its result.
    QCoro::Task<> load(bool byUser)
    {
        QPointer self = this;
        const quint64 ticket = ++_loadTicket;
        if (!_localLoaded) {
            const QString userId = SessionContext::instance().loginUserId();
            auto read = readLocal(userId, _sort);
            Result<Rows> local = co_await std::move(read);
            if (!self || ticket != _loadTicket)
                co_return;
            Rows rows = local ? std::move(local).value() : Rows();
            _localLoaded = true;
            deliver(rows);
            if (!rows.empty() && !isExpired(_refreshKey, _refreshMs)) {
                co_await afterShown(std::move(rows));
                co_return;
            }
        }
        co_await loadFromAPI(byUser, ticket);
    }

    // The next load starts from the local table.
    void forgetLocal() { _localLoaded = false; }

    // Reads the local table again and hands it over; the next load starts
    // from the local table.
    QCoro::Task<> rereadLocal()
    {
        QPointer self = this;
        _localLoaded = false;
        auto read = readLocal(SessionContext::instance().loginUserId(), _sort);
        Result<Rows> local = co_await std::move(read);
        if (self && local)
            deliver(std::move(local).value());
    }

    // The chosen order, stored for the user, applied to the local rows.
    QCoro::Task<> applySort(int field, bool ascending)
    {
        QPointer self = this;
        _sort = SortFilter(field, ascending);
        auto read = readLocal(SessionContext::instance().loginUserId(), _sort);
        Result<Rows> local = co_await std::move(read);
        if (!self)
            co_return;
        if (local)
            deliver(std::move(local).value());
        KV::saveUserString(_sortKey, _sort.getValue());
    }

    // The sort menu's rule: the current field flips its direction, another
    // field keeps it.
    QCoro::Task<> chooseSort(int field)
    {
        const bool ascending = field == _sort.field ? !_sort.ascending : _sort.ascending;
        co_await applySort(field, ascending);
    }

private:
    QCoro::Task<> loadFromAPI(bool byUser, quint64 ticket)
    {
        QPointer self = this;
        const QString userId = SessionContext::instance().loginUserId();
        const QString sortValue = _sort.getValue();
        auto start = [this, userId, sortValue] { return fetchList(userId, sortValue); };
        auto call = byUser ? serverResult(start) : backgroundResult(start);
        const Result<QList<T>> fetched = co_await std::move(call);
        if (!self || fetched.cancelled() || ticket != _loadTicket)
            co_return;
        if (!fetched) {
            _failure = fetched.failure();
            deliver(std::nullopt);
            co_return;
        }
        _failure.reset();
        Rows fresh(fetched.value().begin(), fetched.value().end());
        auto write = tableResult(replaceTable(std::move(fresh)));
        const Result<std::monostate> stored = co_await std::move(write);
        if (!self || ticket != _loadTicket)
            co_return;
        if (!stored) {
            deliver(std::nullopt);
            co_return;
        }
        recordExpire(_refreshKey);
        auto read = readLocal(userId, _sort);
        Result<Rows> local = co_await std::move(read);
        if (!self || ticket != _loadTicket)
            co_return;
        if (!local) {
            deliver(std::nullopt);
            co_return;
        }
        Rows rows = std::move(local).value();
        deliver(rows);
        co_await afterShown(std::move(rows));
    }

    const QString _sortKey;
    const QString _refreshKey;
    const qint64 _refreshMs;
    SortFilter _sort;
    bool _localLoaded = false;
    quint64 _loadTicket = 0;
    std::optional<Failure> _failure;
};

// A cycle list over one table and one server list: the user's rows read in
// an order, the server's list through `Api`, the table replaced through
// `Dao`, and what is shown handed to a `View` (onGetList).
template<typename T, typename Dao, typename Api, typename View>
class CycleTablePresenter : public CycleListPresenter<T> {
public:
    using Rows = typename CycleListPresenter<T>::Rows;

protected:
    CycleTablePresenter(
        View *view, const char *sortKey, const char *refreshKey, qint64 refreshMs, QObject *parent)
        : CycleListPresenter<T>(sortKey, refreshKey, refreshMs, parent)
        , _view(view)
    {
    }

    // The user's rows of the table, ordered by `column`.
    static QCoro::Task<Result<Rows>> readOrdered(QString userId, QString column, bool ascending)
    {
        typename Dao::ListOptions options;
        options.orderCols = std::vector<OrderByCol> { { column, ascending } };
        const QStringList wheres { QStringLiteral("userid") };
        const QVariantList args { userId };
        Dao dao;
        auto read = tableResult(dao.listAll(wheres, args, options));
        co_return co_await std::move(read);
    }

    QCoro::Task<APIResult<QList<T>>> fetchList(QString userId, QString sortValue) override
    {
        return Api().list(std::move(userId), std::move(sortValue));
    }
    QCoro::Task<> replaceTable(Rows rows) override
    {
        Dao dao;
        auto write = dao.saveAll(std::move(rows), true);
        co_await std::move(write);
    }
    void deliver(std::optional<Rows> list) override
    {
        if (_view)
            _view->onGetList(std::move(list));
    }

private:
    View *_view;
};
