#pragma once

#include "common/records/installment.h"
#include "core/cycle/cycle_list_presenter.h"
#include "core/network/api/installment_api.h"
#include "database/installment_dao.h"

#include <optional>
#include <vector>

// What the instalment list is told: a list to show, or none after a failed
// server load (the view keeps what it shows).
class InstallmentListView {
public:
    virtual ~InstallmentListView() = default;
    virtual void onGetList(std::optional<std::vector<Installment>> list) = 0;
};

// The signed-in user's instalment plans, loaded by the cycle lists' rule
// with a refresh time of 2 hours.
class InstallmentListPresenterImpl
    : public CycleTablePresenter<Installment, InstallmentDao, InstallmentAPI, InstallmentListView> {
public:
    static constexpr const char *kSortKey = "installment_sort";
    static constexpr const char *kRefreshKey = "installment_ref_time_";
    static constexpr qint64 kRefreshMs = 7'200'000;

    explicit InstallmentListPresenterImpl(InstallmentListView *view, QObject *parent = nullptr);

    // `byUser`: the user asked (pull, refresh button); a load nobody asked
    // for says nothing when the network is down.
    QCoro::Task<> loadList(bool byUser = false) { return load(byUser); }
    // Reads the local table again and hands it over; the next load starts
    // from the local table.
    QCoro::Task<> refreshLocal() { return rereadLocal(); }
    QCoro::Task<> sort(int type, bool ascending) { return applySort(type, ascending); }
    // The sort menu's rule: the current type flips its direction, another
    // type keeps it.
    QCoro::Task<> chooseSortType(int type) { return chooseSort(type); }

    static QString orderColumn(int type);
    // The user's plans in that order, with their categories and tags.
    static QCoro::Task<Result<std::vector<Installment>>> loadFromDB(QString userId, SortFilter sort);

protected:
    QCoro::Task<Result<Rows>> readLocal(QString userId, SortFilter sort) override;
};
