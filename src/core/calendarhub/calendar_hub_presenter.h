#pragma once

#include "bean/billlist/range_bill_list_day.h"
#include "common/records/bill.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

// What the calendar hub's state implements.
class CalenderHubView {
public:
    virtual ~CalenderHubView() = default;
    virtual void onGetData(
        int year, int month, std::shared_ptr<RangeBillListDay> monthList, std::optional<QList<Bill>> dayBills)
        = 0;
    virtual void onGetBillsOfDay(int year, int month, int day, QList<Bill> bills) = 0;
};

// Reads the current book's bills of a calendar month (never the book's own
// month range) and of one day from the local database.
class CalendarHubPresenterImpl {
public:
    CalendarHubPresenterImpl(CalenderHubView *view, QPointer<QObject> alive);

    QCoro::Task<> loadMonthData(int year, int month, int day);
    QCoro::Task<> loadBillsByDay(int year, int month, int day);

    static QCoro::Task<QList<Bill>> _loadFromDBOfDay(int year, int month, int day);

private:
    QCoro::Task<> _loadFromDBOfMonth(int year, int month, int day);

    CalenderHubView *_view;
    QPointer<QObject> _alive;
};

// The data the hub shows: the selected date, the month's grouped bills, the
// day groups by key, the lunar day names and the selected day's bills.
// Deliveries for another month or day than the selected one are dropped.
class CalendarHubData : public QObject, public CalenderHubView {
    Q_OBJECT
public:
    explicit CalendarHubData(QDateTime selected, QObject *parent = nullptr);

    const QDateTime &selectedDate() const { return _selected; }
    // Another day drops the shown day's bills at once: until its own read
    // arrives the list shows nothing rather than the day marked before.
    void setSelectedDate(const QDateTime &date);
    CalendarHubPresenterImpl &presenter() { return _presenter; }

    const RangeBillListDay &monthList() const { return *_monthList; }
    BillGroupDay *dayGroup(const QDate &day) const;
    const QHash<QString, BillGroupDay *> &dayMap() const { return _dayMap; }
    const QMap<int, QString> &lunarLabels() const { return _lunar; }
    const QList<Bill> &dayBills() const { return _dayBills; }

    // A month change: the old month's totals and day bills go first.
    void clearMonth();
    QCoro::Task<> autoRefresh();
    QCoro::Task<> loadSelectedDay();

    void onGetData(int year, int month, std::shared_ptr<RangeBillListDay> monthList,
        std::optional<QList<Bill>> dayBills) override;
    void onGetBillsOfDay(int year, int month, int day, QList<Bill> bills) override;

    static std::shared_ptr<RangeBillListDay> newMonthList();

signals:
    void changed();

private:
    void processBillList(std::optional<QList<Bill>> bills);

    QDateTime _selected;
    CalendarHubPresenterImpl _presenter;
    std::shared_ptr<RangeBillListDay> _monthList;
    QHash<QString, BillGroupDay *> _dayMap;
    QMap<int, QString> _lunar;
    QList<Bill> _dayBills;
};
