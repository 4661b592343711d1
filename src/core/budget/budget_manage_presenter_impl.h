#pragma once

#include "bean/book.h"
#include "core/budget/budget_manage_view.h"
#include "core/presenter/presenter.h"

// Loads and saves the budgets of one period of the current book: the local
// copy first, the server when the period is stale or the user asks. Signed
// out it delivers the sample budgets and never calls the server.
//
// Loads carry a request counter: only the newest load (or save) reaches the
// view, so a slow answer for a period the user has left never replaces the
// period shown. A save takes the user and the book once, at its start, and
// is a write that outlives the page: the server's answer is stored and the
// budget card told even when the page has closed.
class BudgetManagePresenterImpl : public Presenter {
public:
    explicit BudgetManagePresenterImpl(BudgetManageView *view = nullptr, QObject *parent = nullptr);

    QCoro::Task<> refreshAuto(DateFilter filter, Book book);
    QCoro::Task<> refreshByUser(DateFilter filter);
    bool needRefreshFromAPI(const DateFilter &filter, const Book &book) const;
    QCoro::Task<std::optional<BudgetSetV2>> loadBudgetFromAPI(DateFilter filter);
    QCoro::Task<> saveBudget(BudgetSetV2 set, DateFilter filter);

    void setView(BudgetManageView *view) { _view = view; }
    static BudgetSetV2 sampleSet(const DateFilter &filter);

private:
    QCoro::Task<> loadFromServer(int serial, DateFilter filter);
    bool current(int serial) const { return serial == _serial; }

    BudgetManageView *_view;
    int _serial = 0;
};
