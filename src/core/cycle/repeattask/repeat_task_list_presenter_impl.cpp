/*
 * Reads repeat tasks in the chosen order and, when one of them follows legal workdays, brings the
 * holiday calendars up to date. The rows are then delivered a second time.
 */
#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"

#include "core/cycle/repeattask/holiday_calendar_helper.h"

#include <QPointer>

#include <algorithm>

namespace repeat_list_detail {
// Checks the data and the rule before reading the type, so incomplete tasks simply do not count.
bool hasWorkdayRule(const std::vector<RepeatTask> &list)
{
    return std::any_of(list.begin(), list.end(), [](const RepeatTask &t) {
        return t.data && t.data->repeat && t.data->repeat->type == QLatin1String("workday");
    });
}
} // namespace repeat_list_detail

RepeatTaskListPresenterImpl::RepeatTaskListPresenterImpl(RepeatTaskListView *view, QObject *parent)
    : CycleTablePresenter(view, kSortKey, kRefreshKey, kRefreshMs, parent)
{
}

QString RepeatTaskListPresenterImpl::orderColumn(int field)
{
    switch (field) {
    case 1:
        return QStringLiteral("status");
    case 2:
        return QStringLiteral("count");
    case 3:
        return QStringLiteral("type");
    // An unknown sort field falls back to the creation time.
    default:
        return QStringLiteral("createtime");
    }
}

QCoro::Task<Result<std::vector<RepeatTask>>> RepeatTaskListPresenterImpl::loadFromDB(
    QString userId, SortFilter sort)
{
    return readOrdered(std::move(userId), orderColumn(sort.field), sort.ascending);
}

QCoro::Task<Result<std::vector<RepeatTask>>> RepeatTaskListPresenterImpl::readLocal(
    QString userId, SortFilter sort)
{
    return loadFromDB(std::move(userId), sort);
}

QCoro::Task<> RepeatTaskListPresenterImpl::afterShown(Rows list)
{
    if (!repeat_list_detail::hasWorkdayRule(list))
        co_return;
    // The presenter may be destroyed while the sync is suspended, so the guard is tested before
    // deliver. When the sync fails, nothing is delivered again.
    QPointer self = this;
    auto sync = HolidayCalendarHelper::syncForRepeatTaskList();
    const bool synced = co_await std::move(sync);
    if (self && synced)
        deliver(std::move(list));
}
