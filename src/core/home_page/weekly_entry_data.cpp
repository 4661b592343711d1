/*
 * Turns a numeric card code into a date range, chart rows, a title and a total line for the bills
 * of one book. loadData() derives the range from the code, awaits the bills of that span and hands
 * them to WeeklyEntryData::refresh(), which groups them by day and has processData() build the
 * rows. Later, update() and remove() change the day list in place and rebuild the rows from it.
 * The chosen code is stored separately for each book, and statOf() reduces it to the quantity
 * being counted.
 */
#include "core/home_page/weekly_entry_data.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"
#include "database/period_bill_cache.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <QHash>

namespace weekly_entry_detail {
// Bill times are compared in whole seconds with an inclusive upper bound, so 23:59:59 takes in the
// last second of the day.
QDateTime endOfDay(const QDate &d)
{
    return QDateTime(d, QTime(23, 59, 59));
}

// Works the range out again from the present day on each call, and both ends count as inside.
bool inRange(int code, qint64 time)
{
    const auto range = WeeklyEntryHelper::getWeeklyDateRange(code);
    return time >= range[0].toSecsSinceEpoch() && time <= range[1].toSecsSinceEpoch();
}
} // namespace weekly_entry_detail

void WeeklyEntryData::refresh(int newCode, const QList<Bill> &bills)
{
    code = newCode;
    dayList = std::make_unique<RangeBillListDay>(false);
    dayList->refresh(bills, true);
    // The rows depend on the code and the day list together, so they are built after both are set.
    chartData = WeeklyEntryHelper::processData(code, *dayList);
}

// Changes nothing in the object and needs no day list, unlike update() and remove(): it tests just
// the current book and the range, and the caller reloads on true.
bool WeeklyEntryData::add(const Bill &bill) const
{
    return bill.bookId == BookManager::instance().getCurrentBookId()
        && weekly_entry_detail::inRange(code, bill.time);
}

bool WeeklyEntryData::update(const Bill &bill)
{
    if (!dayList || bill.bookId != BookManager::instance().getCurrentBookId())
        return false;
    // The rows are rebuilt only when the day list reports that it took the change; otherwise they
    // still match it.
    if (!dayList->update(bill))
        return false;
    chartData = WeeklyEntryHelper::processData(code, *dayList);
    return true;
}

// The book is not compared here: the day list's own answer decides whether the bill concerned this
// range.
bool WeeklyEntryData::remove(const Bill &bill)
{
    if (!dayList || !dayList->remove(bill))
        return false;
    chartData = WeeklyEntryHelper::processData(code, *dayList);
    return true;
}

namespace WeeklyEntryHelper {

QString settingKey(qint64 bookId)
{
    return QStringLiteral("main_week_entry_") + QString::number(bookId);
}

void setWeeklyEntry(qint64 bookId, int code)
{
    KV::saveUserInt(settingKey(bookId), code);
}

// A book with no stored choice gets code 1, this week's expense.
int showWeeklyEntry(qint64 bookId)
{
    return int(KV::getUserInt(settingKey(bookId), 1).value_or(1));
}

bool isWeekCode(int code)
{
    return code == 1 || code == 12 || code == 13 || code == 14;
}

bool isLast7Code(int code)
{
    return code == 2 || code == 22 || code == 23 || code == 24;
}

int statOf(int code)
{
    switch (code) {
    case 1:
    case 2:
        return 0;
    case 12:
    case 22:
        return 1;
    case 13:
    case 23:
        return 2;
    case 14:
    case 24:
        return 3;
    default:
        return -1;
    }
}

int codeOf(int range, int stat)
{
    // A range other than 1 or 2 hides the card whatever the stat is. The stat is clamped to 0..3,
    // so codeOf(2, 3) gives 24 and codeOf(1, 7) gives 14.
    if (range != 1 && range != 2)
        return kHidden;
    const int codes[2][4] = { { 1, 12, 13, 14 }, { 2, 22, 23, 24 } };
    return codes[range - 1][qBound(0, stat, 3)];
}

std::array<QDateTime, 2> getWeeklyDateRange(int code)
{
    const QDateTime now = fromSeconds(nowSeconds());
    const QDate today = now.date();
    if (isWeekCode(code)) {
        const int weekStart = UserApiConfigs::getWeekStart();
        // Steps back to the latest day that starts a week, today included, in Qt's numbering (1
        // Monday to 7 Sunday). On a Wednesday (3), a week start of 1 takes two steps back and a
        // week start of 7 takes three. The range then runs six days on from there, so it can end
        // after today.
        QDate first = today;
        while (first.dayOfWeek() != weekStart)
            first = first.addDays(-1);
        return { QDateTime(first, QTime(0, 0)), weekly_entry_detail::endOfDay(first.addDays(6)) };
    }
    if (isLast7Code(code))
        return { QDateTime(today.addDays(-6), QTime(0, 0)), weekly_entry_detail::endOfDay(today) };
    // A code of neither family gets an empty span, with both ends at the present moment.
    return { now, now };
}

std::vector<WeeklyChartRow> processData(int code, const RangeBillListDay &days)
{
    // The map borrows pointers into `days`, which outlives it within this call. The yyyyMMdd key
    // lets a group's timestamp match a calendar day whatever its time of day.
    QHash<QString, const StatSet *> byDate;
    for (const BillListRow &row : days.items()) {
        if (row.isGroup()) {
            const auto *g = static_cast<const BillGroupDay *>(row.group);
            byDate.insert(fromSeconds(g->time).date().toString(QStringLiteral("yyyyMMdd")), &g->statSet);
        }
    }
    const int stat = statOf(code);
    std::vector<WeeklyChartRow> rows;
    if (stat < 0)
        return rows;
    const auto range = getWeeklyDateRange(code);
    // Both end days count: first to last is 6 days apart, which makes 7 places on the chart.
    const int count = int(range[0].date().daysTo(range[1].date())) + 1;
    // Stands in for a day without bills, so that the day still gets a row and the chart keeps its
    // full width.
    const StatSet none;
    for (int j = 0; j < count; ++j) {
        // By calendar day: a 23- or 25-hour day is still one day.
        const QDate date = range[0].date().addDays(j);
        const StatSet *set = byDate.value(date.toString(QStringLiteral("yyyyMMdd")), &none);
        const int wd = date.dayOfWeek();
        const double spend = set->totalSpend();
        const double income = set->totalIncome();
        switch (stat) {
        case 0:
            rows.push_back({ j, QStringLiteral("spend"), spend, wd });
            break;
        case 1:
            rows.push_back({ j, QStringLiteral("income"), income, wd });
            break;
        case 2:
            rows.push_back({ j, QStringLiteral("balance"), set->jieYu(), wd });
            break;
        default:
            // Both amounts share the day's index. Spend 30 and income 50 give two rows, spend 0
            // and income 50 give the income row alone, and a day with neither gives one zero spend
            // row, so no day is left out.
            if (spend > 0 || income <= 0)
                rows.push_back({ j, QStringLiteral("spend"), spend, wd });
            if (income > 0)
                rows.push_back({ j, QStringLiteral("income"), income, wd });
            break;
        }
    }
    return rows;
}

QCoro::Task<std::shared_ptr<WeeklyEntryData>> loadData(int code, qint64 bookId)
{
    // A hidden card gives a null result without touching the bills.
    if (code == kHidden)
        co_return std::shared_ptr<WeeklyEntryData>();
    const auto range = getWeeklyDateRange(code);
    const BillTimeRange times { range[0].toSecsSinceEpoch(), range[1].toSecsSinceEpoch() };
    // Taken from the home's read of the period when the week lies inside it;
    // the day list orders the bills itself.
    const PeriodBillCache::Bills bills = co_await PeriodBillCache::read(
        SessionContext::instance().loginUserId(), bookId, times, PeriodBillCache::Keep::NotKept);
    auto data = std::make_shared<WeeklyEntryData>();
    data->refresh(code, *bills);
    co_return data;
}

QString titleOf(int code)
{
    switch (code) {
    case 1:
        return S::weekly_stat_title_week_spend();
    case 12:
        return S::weekly_stat_title_week_income();
    case 13:
        return S::weekly_stat_title_week_balance();
    case 14:
        return S::weekly_stat_title_week_both();
    case 2:
        return S::weekly_stat_title_latest7days_spend();
    case 22:
        return S::weekly_stat_title_latest7days_income();
    case 23:
        return S::weekly_stat_title_latest7days_balance();
    case 24:
        return S::weekly_stat_title_latest7days_both();
    default:
        return QString();
    }
}

QString totalLine(int code, const WeeklyEntryData *data)
{
    const int stat = statOf(code);
    if (stat < 0)
        return QString();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const auto money = [&](double v) { return formatMoney(v, -1, sign); };
    const QString total = S::common_total() + QStringLiteral(" ");
    // Without loaded data the zero total has the same short form for every visible code, including
    // the ones that otherwise list income and spend apart.
    if (!data || !data->dayList)
        return total + money(0);
    const StatSet &s = data->dayList->statSet();
    switch (stat) {
    case 0:
        return total + money(s.totalSpend());
    case 1:
        return total + money(s.totalIncome());
    case 2:
        return total + money(s.jieYu());
    default:
        return total + S::income() + QStringLiteral(" ") + money(s.totalIncome()) + QStringLiteral("，")
            + S::spend() + QStringLiteral(" ") + money(s.totalSpend());
    }
}

} // namespace WeeklyEntryHelper
