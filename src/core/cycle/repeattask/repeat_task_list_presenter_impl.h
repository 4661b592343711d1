#pragma once

#include "bean/filter/sort_filter.h"
#include "bean/repeat_task.h"
#include "core/presenter/presenter.h"

#include <optional>
#include <vector>

// What the repeat task list is told: a list to show, or none after a failed
// server load (the view keeps what it shows).
class RepeatTaskListView {
public:
    virtual ~RepeatTaskListView() = default;
    virtual void onGetList(std::optional<std::vector<RepeatTask>> list) = 0;
};

// The signed-in user's repeat tasks: the local table first, the server
// when the table is empty, its refresh time (2 hours) has run out, or on
// every later refresh. A server list replaces the table whole.
class RepeatTaskListPresenterImpl : public Presenter {
public:
    static constexpr const char *kSortKey = "repeattask_sort";
    static constexpr const char *kRefreshKey = "repeat_ref_time_";
    static constexpr qint64 kRefreshMs = 7'200'000;

    explicit RepeatTaskListPresenterImpl(RepeatTaskListView *view, QObject *parent = nullptr);

    // `byUser`: the user asked (pull, refresh button); a load nobody asked
    // for says nothing when the network is down.
    QCoro::Task<> startRefresh(bool byUser = false);
    // The next refresh reads the local table first.
    void refreshLocal() { _localLoaded = false; }
    // The chosen order, stored for the user, applied to the local rows.
    QCoro::Task<> sort(int field, bool ascending);
    // The sort menu's rule: the current field flips its direction, another
    // field keeps it.
    QCoro::Task<> chooseSortField(int field);

    const SortFilter &sortFilter() const { return _sort; }
    bool localLoaded() const { return _localLoaded; }

    // The local order column of a sort field.
    static QString orderColumn(int field);
    // The user's rows in that order (tags attached).
    static QCoro::Task<Result<std::vector<RepeatTask>>> loadFromDB(QString userId, SortFilter sort);

private:
    QCoro::Task<> _loadFromAPI(bool byUser);
    QCoro::Task<> _checkAndSyncHoliday(std::vector<RepeatTask> list);
    void deliver(std::optional<std::vector<RepeatTask>> list);

    RepeatTaskListView *_view;
    SortFilter _sort;
    bool _localLoaded = false;
};
