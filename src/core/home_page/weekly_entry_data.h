#pragma once

#include "bean/billlist/range_bill_list_day.h"
#include "common/records/bill.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// One bar of the weekly chart: the day's place in the range, what it
// counts ("spend", "income" or "balance"), the amount and the weekday (1
// Monday to 7 Sunday).
struct WeeklyChartRow {
    int index = 0;
    QString type;
    double value = 0;
    int day = 1;
    bool operator==(const WeeklyChartRow &) const = default;
};

// The bills of the weekly card's range, grouped by day, and the chart rows
// made from them.
class WeeklyEntryData {
public:
    int code = -1;
    std::unique_ptr<RangeBillListDay> dayList;
    std::vector<WeeklyChartRow> chartData;

    void refresh(int code, const QList<Bill> &bills);
    // Each tells whether the bill concerns the loaded range; true asks the
    // caller for a reload.
    bool add(const Bill &bill) const;
    bool update(const Bill &bill);
    bool remove(const Bill &bill);
};

// What the weekly card's code means, where it is kept and how its range is
// read. Codes: 1, 12, 13, 14 this week's expense, income, balance, both;
// 2, 22, 23, 24 the same over the last 7 days; -1 hidden.
namespace WeeklyEntryHelper {
inline constexpr int kHidden = -1;

QString settingKey(qint64 bookId);
void setWeeklyEntry(qint64 bookId, int code);
int showWeeklyEntry(qint64 bookId);

bool isWeekCode(int code);
bool isLast7Code(int code);
// 0 expense, 1 income, 2 balance, 3 both; -1 for another code.
int statOf(int code);
// From the sheet's choices: range 0 hidden, 1 week, 2 last 7 days.
int codeOf(int range, int stat);

// [start, end] in local time, by calendar days.
std::array<QDateTime, 2> getWeeklyDateRange(int code);
std::vector<WeeklyChartRow> processData(int code, const RangeBillListDay &days);
// The range's bills of the book read from the local database.
QCoro::Task<std::shared_ptr<WeeklyEntryData>> loadData(int code, qint64 bookId);

// Bold title of the card; empty for a code outside the table.
QString titleOf(int code);
// "Total …" of the range; the zero total while `data` is null.
QString totalLine(int code, const WeeklyEntryData *data);
} // namespace WeeklyEntryHelper
