/*
 * Loads the current book's bills for a calendar month or a single day from the local database and
 * turns them into what the calendar hub draws. The presenter suspends on the read, then delivers
 * to its view only while the guarded object lives. The data object is that view: a month delivery
 * must match the selected year and month, a single-day delivery the full date. An accepted month
 * replaces the list, the day lookup and the lunar labels, then emits one change. The lookup holds
 * plain pointers taken from the month list's rows, so the two must always be replaced or cleared
 * together.
 */
#include "core/calendarhub/calendar_hub_presenter.h"

#include "bean/filter/date_filter.h"
#include "book/book_manager.h"
#include "core/calendarhub/calendar_hub_rules.h"
#include "database/bill_dao.h"
#include "utils/date_utils.h"
#include "utils/logger/logger.h"

#include <exception>

CalendarHubPresenterImpl::CalendarHubPresenterImpl(CalenderHubView *view, QPointer<QObject> alive)
    : _view(view)
    , _alive(std::move(alive))
{
}

QCoro::Task<> CalendarHubPresenterImpl::loadMonthData(int year, int month, int day)
{
    co_await _loadFromDBOfMonth(year, month, day);
}

QCoro::Task<> CalendarHubPresenterImpl::_loadFromDBOfMonth(int year, int month, int day)
{
    // Copied to locals before the first wait, because the presenter may be gone when the read
    // returns and its members could not be read then.
    QPointer<QObject> alive = _alive;
    CalenderHubView *view = _view;
    // The calendar month from the 1st, whatever the book's own month start.
    const DateFilter filter = DateFilter::create(year, month);
    const auto range = BookConfig::getTimeRangeByDateFilter(filter, std::nullopt);
    const QList<qint64> books { BookManager::instance().getCurrentBookId() };
    std::shared_ptr<RangeBillListDay> monthList = CalendarHubData::newMonthList();
    std::optional<QList<Bill>> dayBills;
    try {
        QList<Bill> bills
            = co_await BillDao().listByTime(BillDao::loginUserId(), books, { range[0], range[1] });
        if (!alive)
            co_return;
        // Must be taken before the bills are moved into the month list. An empty month skips the
        // day read and leaves dayBills without a value, which processBillList turns into an empty
        // list.
        const bool any = !bills.isEmpty();
        monthList->refresh(std::move(bills));
        if (any)
            dayBills = co_await _loadFromDBOfDay(year, month, day);
    } catch (const std::exception &e) {
        // An unreadable month shows as empty; the error is the table's to log.
        loge(QStringLiteral("日历读取账单失败"), QString::fromUtf8(e.what()));
        co_return;
    }
    // The day read may have suspended a second time, so the guard is checked again here.
    if (alive && view)
        view->onGetData(year, month, std::move(monthList), std::move(dayBills));
}

// Uses no member, so it can finish even if the presenter is destroyed while it waits.
QCoro::Task<QList<Bill>> CalendarHubPresenterImpl::_loadFromDBOfDay(int year, int month, int day)
{
    DateFilter filter;
    filter.setSingleDayFilter(QDateTime(QDate(year, month, day), QTime(0, 0)).toSecsSinceEpoch());
    const QList<qint64> books { BookManager::instance().getCurrentBookId() };
    ListByTimeOptions options;
    options.loadParentCategory = true;
    co_return co_await BillDao().listByTime(
        BillDao::loginUserId(), books, { filter.getStartDayInSec(), filter.getEndDayInSec() }, options);
}

QCoro::Task<> CalendarHubPresenterImpl::loadBillsByDay(int year, int month, int day)
{
    QPointer<QObject> alive = _alive;
    CalenderHubView *view = _view;
    QList<Bill> bills;
    try {
        bills = co_await _loadFromDBOfDay(year, month, day);
    } catch (const std::exception &e) {
        loge(QStringLiteral("日历读取当日账单失败"), QString::fromUtf8(e.what()));
        co_return;
    }
    if (alive && view)
        view->onGetBillsOfDay(year, month, day, std::move(bills));
}

// The object is both the view and the life guard of its own presenter. Its QObject base is built
// before the members, so the QPointer can be made here.
CalendarHubData::CalendarHubData(QDateTime selected, QObject *parent)
    : QObject(parent)
    , _selected(std::move(selected))
    , _presenter(this, QPointer<QObject>(this))
    , _monthList(newMonthList())
{
}

void CalendarHubData::setSelectedDate(const QDateTime &date)
{
    // Only the date counts: moving from 09:00 to 18:00 of the same day keeps the bills shown.
    if (date.date() != _selected.date())
        _dayBills.clear();
    _selected = date;
}

std::shared_ptr<RangeBillListDay> CalendarHubData::newMonthList()
{
    return std::make_shared<RangeBillListDay>(false);
}

BillGroupDay *CalendarHubData::dayGroup(const QDate &day) const
{
    // Null for a day without a group in the loaded month.
    return _dayMap.value(CalendarHubRules::getSchemaKey(day.year(), day.month(), day.day()), nullptr);
}

void CalendarHubData::clearMonth()
{
    // Emptied before the list is reset, so no pointer to a group of the old list stays in the
    // lookup.
    _dayMap.clear();
    _monthList->reset();
    _dayBills.clear();
    emit changed();
}

QCoro::Task<> CalendarHubData::autoRefresh()
{
    const QDate d = _selected.date();
    return _presenter.loadMonthData(d.year(), d.month(), d.day());
}

QCoro::Task<> CalendarHubData::loadSelectedDay()
{
    const QDate d = _selected.date();
    return _presenter.loadBillsByDay(d.year(), d.month(), d.day());
}

void CalendarHubData::onGetData(
    int year, int month, std::shared_ptr<RangeBillListDay> monthList, std::optional<QList<Bill>> dayBills)
{
    if (year != _selected.date().year() || month != _selected.date().month() || !monthList)
        return;
    _monthList = std::move(monthList);
    _dayMap.clear();
    processBillList(std::move(dayBills));
    for (const BillListRow &row : _monthList->items()) {
        auto *group = dynamic_cast<BillGroupDay *>(row.group);
        if (!group)
            continue;
        // The group's time in seconds is read as a local date, then keyed by the same function
        // dayGroup uses.
        const QDate day = QDateTime::fromSecsSinceEpoch(group->time).date();
        const QString key = CalendarHubRules::getSchemaKey(day.year(), day.month(), day.day());
        // When several rows fall on one day, the first group met is kept.
        if (!_dayMap.contains(key))
            _dayMap.insert(key, group);
    }
    // Without the clear, a 30-day month loaded after a 31-day one would keep a label for day 31.
    _lunar.clear();
    const int days = getLastDateOfMonth(year, month);
    for (int i = 1; i <= days; ++i)
        _lunar.insert(i, CalendarHubRules::lunarDayName(QDate(year, month, i)));
    emit changed();
}

void CalendarHubData::onGetBillsOfDay(int year, int month, int day, QList<Bill> bills)
{
    if (QDate(year, month, day) != _selected.date())
        return;
    processBillList(std::move(bills));
    emit changed();
}

void CalendarHubData::processBillList(std::optional<QList<Bill>> bills)
{
    _dayBills = bills.value_or(QList<Bill>());
    // last() needs a non-empty list, hence the check.
    if (!_dayBills.isEmpty())
        _dayBills.last().isLastInGroup = true;
}
