#pragma once

#include "bean/bill.h"
#include "core/presenter/presenter.h"
#include "core/search/search_criteria.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// What the search page shows of a search.
class SearchView {
public:
    virtual ~SearchView() = default;
    // The bills found for the search started with `keyword`.
    virtual void onGetListFromLocal(QString keyword, QList<Bill> bills) = 0;
    // The local query failed; the message is the table error's text.
    virtual void onSearchFailed(QString keyword, QString message) = 0;
};

// Runs one local search with every criterion: the table's search, then the
// in-memory narrowing. Searches may overlap (an event's reload while a
// filter change's search runs); only the latest one started reports, so an
// older search that finishes last never replaces a newer result.
class SearchPresenterImpl : public Presenter {
public:
    using Query = std::function<QCoro::Task<QList<Bill>>(BillSearchQuery)>;

    explicit SearchPresenterImpl(SearchView *view, QObject *parent = nullptr);

    QCoro::Task<> searchFromLocal(SearchCriteria criteria);

    // The table's search; tests put a slower or failing one in its place.
    void setQuery(Query query) { _query = std::move(query); }
    quint64 lastRequest() const { return _request; }

private:
    SearchView *_view;
    Query _query;
    quint64 _request = 0;
};
