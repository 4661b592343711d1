#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"

#include "core/cycle/repeattask/holiday_calendar_helper.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/repeat_task_api.h"
#include "core/session/session_context.h"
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

QCoro::Task<> replaceTable(std::vector<RepeatTask> tasks)
{
    // One transaction: a failing insert leaves the old rows in place.
    RepeatTaskDao dao;
    auto write = dao.saveAll(std::move(tasks), true);
    co_await std::move(write);
}
} // namespace repeat_list_detail

RepeatTaskListPresenterImpl::RepeatTaskListPresenterImpl(RepeatTaskListView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
    const auto stored = KV::getUserString(QString::fromLatin1(kSortKey));
    _sort = (stored ? SortFilter::parse(*stored) : std::nullopt).value_or(SortFilter(0, false));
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

void RepeatTaskListPresenterImpl::deliver(std::optional<std::vector<RepeatTask>> list)
{
    if (_view)
        _view->onGetList(std::move(list));
}

QCoro::Task<> RepeatTaskListPresenterImpl::startRefresh(bool byUser)
{
    QPointer self = this;
    if (!_localLoaded) {
        const QString userId = SessionContext::instance().loginUserId();
        auto read = loadFromDB(userId, _sort);
        Result<std::vector<RepeatTask>> local = co_await std::move(read);
        if (!self)
            co_return;
        std::vector<RepeatTask> rows = local ? std::move(local).value() : std::vector<RepeatTask>();
        _localLoaded = true;
        deliver(rows);
        if (!rows.empty() && !isExpired(QString::fromLatin1(kRefreshKey), kRefreshMs)) {
            co_await _checkAndSyncHoliday(std::move(rows));
            co_return;
        }
    }
    co_await _loadFromAPI(byUser);
}

QCoro::Task<> RepeatTaskListPresenterImpl::_loadFromAPI(bool byUser)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const QString sortValue = _sort.getValue();
    auto start = [userId, sortValue] { return RepeatTaskAPI().list(userId, sortValue); };
    auto call = byUser ? serverResult(start) : backgroundResult(start);
    const Result<QList<RepeatTask>> fetched = co_await std::move(call);
    if (!self || fetched.cancelled())
        co_return;
    if (!fetched) {
        // The shown rows and the refresh time stay: the next refresh asks again.
        deliver(std::nullopt);
        co_return;
    }
    std::vector<RepeatTask> tasks(fetched.value().begin(), fetched.value().end());
    auto write = tableResult(repeat_list_detail::replaceTable(std::move(tasks)));
    const Result<std::monostate> stored = co_await std::move(write);
    if (!self)
        co_return;
    if (!stored) {
        deliver(std::nullopt);
        co_return;
    }
    recordExpire(QString::fromLatin1(kRefreshKey));
    auto read = loadFromDB(userId, _sort);
    Result<std::vector<RepeatTask>> local = co_await std::move(read);
    if (!self)
        co_return;
    if (!local) {
        deliver(std::nullopt);
        co_return;
    }
    std::vector<RepeatTask> rows = std::move(local).value();
    deliver(rows);
    co_await _checkAndSyncHoliday(std::move(rows));
}

QCoro::Task<> RepeatTaskListPresenterImpl::_checkAndSyncHoliday(std::vector<RepeatTask> list)
{
    if (!repeat_list_detail::hasWorkdayRule(list))
        co_return;
    QPointer self = this;
    auto sync = HolidayCalendarHelper::syncForRepeatTaskList();
    const bool synced = co_await std::move(sync);
    if (self && synced)
        deliver(std::move(list));
}

QCoro::Task<> RepeatTaskListPresenterImpl::sort(int field, bool ascending)
{
    QPointer self = this;
    _sort = SortFilter(field, ascending);
    auto read = loadFromDB(SessionContext::instance().loginUserId(), _sort);
    Result<std::vector<RepeatTask>> local = co_await std::move(read);
    if (!self)
        co_return;
    if (local)
        deliver(std::move(local).value());
    KV::saveUserString(QString::fromLatin1(kSortKey), _sort.getValue());
}

QCoro::Task<> RepeatTaskListPresenterImpl::chooseSortField(int field)
{
    const bool ascending = field == _sort.field ? !_sort.ascending : _sort.ascending;
    co_await sort(field, ascending);
}
