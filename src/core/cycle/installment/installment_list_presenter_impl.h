#pragma once

#include "bean/filter/sort_filter.h"
#include "bean/installment.h"
#include "core/presenter/presenter.h"

#include <optional>
#include <vector>

// What the instalment list is told: a list to show, or none after a failed
// server load (the view keeps what it shows).
class InstallmentListView {
public:
    virtual ~InstallmentListView() = default;
    virtual void onGetList(std::optional<std::vector<Installment>> list) = 0;
};

// The signed-in user's instalment plans: the local table first, the server
// when the table is empty, its refresh time (2 hours) has run out, or on
// every later load. A server list replaces the table whole.
class InstallmentListPresenterImpl : public Presenter {
public:
    static constexpr const char *kSortKey = "installment_sort";
    static constexpr const char *kRefreshKey = "installment_ref_time_";
    static constexpr qint64 kRefreshMs = 7'200'000;

    explicit InstallmentListPresenterImpl(InstallmentListView *view, QObject *parent = nullptr);

    // `byUser`: the user asked (pull, refresh button); a load nobody asked
    // for says nothing when the network is down.
    QCoro::Task<> loadList(bool byUser = false);
    // Reads the local table again and hands it over; the next load starts
    // from the local table.
    QCoro::Task<> refreshLocal();
    QCoro::Task<> sort(int type, bool ascending);
    // The sort menu's rule: the current type flips its direction, another
    // type keeps it.
    QCoro::Task<> chooseSortType(int type);

    const SortFilter &sortFilter() const { return _sort; }
    bool localLoaded() const { return _localLoaded; }

    static QString orderColumn(int type);
    // The user's plans in that order, with their categories and tags.
    static QCoro::Task<Result<std::vector<Installment>>> loadFromDB(QString userId, SortFilter sort);

private:
    QCoro::Task<> loadFromAPI(bool byUser);
    void deliver(std::optional<std::vector<Installment>> list);

    InstallmentListView *_view;
    SortFilter _sort;
    bool _localLoaded = false;
};
