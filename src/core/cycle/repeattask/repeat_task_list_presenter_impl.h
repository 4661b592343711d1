#pragma once

#include "common/records/repeat_task.h"
#include "core/cycle/cycle_list_presenter.h"
#include "core/network/api/repeat_task_api.h"
#include "database/repeat_task_dao.h"

#include <optional>
#include <vector>

// What the repeat task list is told: a list to show, or none after a failed
// server load (the view keeps what it shows).
class RepeatTaskListView {
public:
    virtual ~RepeatTaskListView() = default;
    virtual void onGetList(std::optional<std::vector<RepeatTask>> list) = 0;
};

// The signed-in user's repeat tasks, loaded by the cycle lists' rule with a
// refresh time of 2 hours. Shown rows with a workday rule bring the holiday
// calendar up to date.
class RepeatTaskListPresenterImpl
    : public CycleTablePresenter<RepeatTask, RepeatTaskDao, RepeatTaskAPI, RepeatTaskListView> {
public:
    static constexpr const char *kSortKey = "repeattask_sort";
    static constexpr const char *kRefreshKey = "repeat_ref_time_";
    static constexpr qint64 kRefreshMs = 7'200'000;

    explicit RepeatTaskListPresenterImpl(RepeatTaskListView *view, QObject *parent = nullptr);

    // `byUser`: the user asked (pull, refresh button); a load nobody asked
    // for says nothing when the network is down.
    QCoro::Task<> startRefresh(bool byUser = false) { return load(byUser); }
    // The next refresh reads the local table first.
    void refreshLocal() { forgetLocal(); }
    // The chosen order, stored for the user, applied to the local rows.
    QCoro::Task<> sort(int field, bool ascending) { return applySort(field, ascending); }
    // The sort menu's rule: the current field flips its direction, another
    // field keeps it.
    QCoro::Task<> chooseSortField(int field) { return chooseSort(field); }

    // The local order column of a sort field.
    static QString orderColumn(int field);
    // The user's rows in that order (tags attached).
    static QCoro::Task<Result<std::vector<RepeatTask>>> loadFromDB(QString userId, SortFilter sort);

protected:
    QCoro::Task<Result<Rows>> readLocal(QString userId, SortFilter sort) override;
    QCoro::Task<> afterShown(Rows rows) override;
};
