#include "core/search/search_presenter_impl.h"

#include "core/session/session_context.h"
#include "database/bill_dao.h"

#include <QPointer>

namespace {
QCoro::Task<QList<Bill>> tableSearch(BillSearchQuery query)
{
    co_return co_await BillDao().search(std::move(query));
}
} // namespace

SearchPresenterImpl::SearchPresenterImpl(SearchView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
    , _query(tableSearch)
{
}

QCoro::Task<> SearchPresenterImpl::searchFromLocal(SearchCriteria criteria)
{
    QPointer self = this;
    const quint64 request = ++_request;
    BillSearchQuery query
        = search_rules::toBillSearchQuery(criteria, SessionContext::instance().loginUserId());
    Result<QList<Bill>> found = co_await tableResult(_query(std::move(query)));
    if (!self || request != _request || !_view)
        co_return;
    if (!found.ok()) {
        _view->onSearchFailed(criteria.keyword, found.failure().message);
        co_return;
    }
    QList<Bill> bills = search_rules::narrow(std::move(found).value(), criteria);
    _view->onGetListFromLocal(criteria.keyword, std::move(bills));
}
