/*
 * Keeps a screen's currency list current from the local table and the server. A refresh shows the
 * local rows first, then downloads when they are empty, too old or the caller forces it; the
 * download is saved, given the table's selection marks and sorted before it reaches the view.
 * Coroutines that use members after a wait hold a QPointer to the presenter and stop once it is
 * gone.
 */
#include "currency/currency_manage_presenter_impl.h"

#include "core/functions.h"
#include "core/network/api/currency_api.h"
#include "core/session/session_context.h"
#include "database/currency_dao.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

CurrencyManagePresenterImpl::CurrencyManagePresenterImpl(ICurrencyManageView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

void CurrencyManagePresenterImpl::sortList(std::vector<Currency> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const Currency &a, const Currency &b) {
        // Only 1 counts as selected. USD 0, EUR 1, CNY 1 come out as CNY, EUR, USD.
        const bool sa = a.iscommon == 1;
        const bool sb = b.iscommon == 1;
        if (sa != sb)
            return sa;
        return a.symbol < b.symbol;
    });
}

bool CurrencyManagePresenterImpl::needRefreshData()
{
    // The limit is 30 minutes. storeServerList sets the time under this key.
    return isExpired(QString::fromLatin1(kRefreshKey), kRefreshMs);
}

QCoro::Task<bool> CurrencyManagePresenterImpl::needRefresh()
{
    co_return needRefreshData();
}

QCoro::Task<Result<std::vector<Currency>>> CurrencyManagePresenterImpl::loadFromDB()
{
    CurrencyDao dao; // the reads resume on the DAO, so it lives in the frame
    auto read = tableResult(dao.listAll(QStringList { QStringLiteral("type") }, { 1 }));
    Result<std::vector<Currency>> rows = co_await std::move(read);
    if (rows)
        sortList(rows.value());
    co_return rows;
}

QCoro::Task<Result<std::vector<Currency>>> CurrencyManagePresenterImpl::listSelected()
{
    CurrencyDao dao;
    auto read = tableResult(dao.listSelected());
    Result<std::vector<Currency>> rows = co_await std::move(read);
    if (rows)
        sortList(rows.value());
    co_return rows;
}

QCoro::Task<Result<std::vector<Currency>>> CurrencyManagePresenterImpl::storeServerList(
    std::vector<Currency> list)
{
    CurrencyDao dao;
    auto save = tableResult(dao.saveAll(list));
    const Done saved = co_await std::move(save);
    if (!saved)
        co_return saved.failure();
    // Reached only after a successful save, so a failed one does not count as a refresh.
    recordExpire(QString::fromLatin1(kRefreshKey));
    // The table kept the user's marks over the server's; the list shown
    // must say the same, or a deselected currency would show as selected.
    auto stored = tableResult(dao.listAll());
    const Result<std::vector<Currency>> rows = co_await std::move(stored);
    // If this read fails, the list is still returned, with the server's marks.
    if (rows) {
        QHash<QString, int> marks;
        for (const Currency &c : rows.value())
            marks.insert(c.symbol, c.iscommon);
        // A code missing from the table keeps its own mark. With USD 1 from the server and 0 in
        // the table, the result is 0.
        for (Currency &c : list)
            c.iscommon = marks.value(c.symbol, c.iscommon);
    }
    sortList(list);
    co_return list;
}

QCoro::Task<Result<std::vector<Currency>>> CurrencyManagePresenterImpl::loadFromAPI()
{
    QPointer self = this;
    // Read before the background call starts, which then works on its own copy.
    const QString uid = SessionContext::instance().loginUserId();
    auto call = backgroundResult([uid] { return CurrencyAPI().list(uid); });
    const Result<QList<Currency>> fetched = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!fetched)
        co_return fetched.failure();
    std::vector<Currency> list(fetched.value().begin(), fetched.value().end());
    co_return co_await storeServerList(std::move(list));
}

QCoro::Task<> CurrencyManagePresenterImpl::search(QString text)
{
    if (text.isEmpty())
        co_return;
    if (_lastSearch && *_lastSearch == text)
        co_return;
    // Set before the wait, so a search that resumes later can tell whether a newer one has
    // replaced it.
    _lastSearch = text;
    QPointer self = this;
    CurrencyDao dao;
    auto read = tableResult(dao.search(text));
    const Result<std::vector<Currency>> rows = co_await std::move(read);
    // If "us" is followed by "usd" before its rows arrive, the rows for "us" are dropped here.
    if (!self || !_lastSearch || *_lastSearch != text || !_view || !rows)
        co_return;
    _view->onSearch(rows.value());
}

QCoro::Task<Done> CurrencyManagePresenterImpl::setSelect(Currency currency)
{
    CurrencyDao dao;
    auto write = tableResult(dao.update(std::move(currency)));
    const Result<bool> written = co_await std::move(write);
    if (!written)
        co_return written.failure();
    // Spelled out: a bare monostate would land in the task promise's own empty state.
    co_return Done(std::monostate {});
}

QCoro::Task<> CurrencyManagePresenterImpl::startRefresh(bool force)
{
    QPointer self = this;
    std::optional<std::vector<Currency>> local;
    bool needServer = force;
    if (!force) {
        const Result<std::vector<Currency>> rows = co_await loadFromDB();
        if (!self)
            co_return;
        // A failed read counts as an empty list and so leads to the server.
        local = rows ? rows.value() : std::vector<Currency> {};
        needServer = local->empty();
        if (!needServer) {
            needServer = co_await needRefresh();
            if (!self)
                co_return;
        }
    }
    // A forced refresh has read nothing yet, so it reports none and not finished.
    if (_view)
        _view->onGetCurrencyList(force ? std::nullopt : local, !needServer);
    if (!needServer)
        co_return;
    const Result<std::vector<Currency>> fetched = co_await loadFromAPI();
    // A cancelled download ends without a further call to the view.
    if (!self || fetched.cancelled())
        co_return;
    // A failed download still reports finished, with none, so the view stops waiting.
    if (_view)
        _view->onGetCurrencyList(fetched ? std::optional(fetched.value()) : std::nullopt, true);
}
