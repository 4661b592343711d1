#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"

#include "core/cycle/repeattask/holiday_calendar_helper.h"
#include "core/network/api/repeat_task_api.h"
#include "database/repeat_task_dao.h"

#include <QPointer>

#include <algorithm>

namespace repeat_list_detail {
bool hasWorkdayRule(const std::vector<RepeatTask> &list)
{
    return std::any_of(list.begin(), list.end(), [](const RepeatTask &t) {
        return t.data && t.data->repeat && t.data->repeat->type == QLatin1String("workday");
    });
}
} // namespace repeat_list_detail

RepeatTaskListPresenterImpl::RepeatTaskListPresenterImpl(RepeatTaskListView *view, QObject *parent)
    : CycleListPresenter(kSortKey, kRefreshKey, kRefreshMs, parent)
    , _view(view)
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
    default:
        return QStringLiteral("createtime");
    }
}

QCoro::Task<Result<std::vector<RepeatTask>>> RepeatTaskListPresenterImpl::loadFromDB(
    QString userId, SortFilter sort)
{
    RepeatTaskDao::ListOptions options;
    options.orderCols = std::vector<OrderByCol> { { orderColumn(sort.field), sort.ascending } };
    const QStringList wheres { QStringLiteral("userid") };
    const QVariantList args { userId };
    RepeatTaskDao dao;
    auto read = tableResult(dao.listAll(wheres, args, options));
    co_return co_await std::move(read);
}

QCoro::Task<Result<std::vector<RepeatTask>>> RepeatTaskListPresenterImpl::readLocal(
    QString userId, SortFilter sort)
{
    return loadFromDB(std::move(userId), sort);
}

QCoro::Task<APIResult<QList<RepeatTask>>> RepeatTaskListPresenterImpl::fetchList(
    QString userId, QString sortValue)
{
    return RepeatTaskAPI().list(std::move(userId), std::move(sortValue));
}

QCoro::Task<> RepeatTaskListPresenterImpl::replaceTable(Rows rows)
{
    RepeatTaskDao dao;
    auto write = dao.saveAll(std::move(rows), true);
    co_await std::move(write);
}

void RepeatTaskListPresenterImpl::deliver(std::optional<std::vector<RepeatTask>> list)
{
    if (_view)
        _view->onGetList(std::move(list));
}

QCoro::Task<> RepeatTaskListPresenterImpl::afterShown(Rows list)
{
    if (!repeat_list_detail::hasWorkdayRule(list))
        co_return;
    QPointer self = this;
    auto sync = HolidayCalendarHelper::syncForRepeatTaskList();
    const bool synced = co_await std::move(sync);
    if (self && synced)
        deliver(std::move(list));
}
