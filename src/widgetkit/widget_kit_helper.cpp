/*
 * Gathers the figures of one month, the latest days, the budget and the cards from the installed
 * data source, and turns them into one JSON document. refreshWidgetKit() drives it: with both a
 * host and a source in place, it awaits buildDocument(), which fills a DocumentParts one load
 * after another, then sends the dumped text. The object and list functions only convert figures to
 * JSON, and budgetObject() also reads the clock. Period and day keys are part of the member names,
 * so a reader must build the same keys.
 */
#include "widgetkit/widget_kit_helper.h"

#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "utils/date_utils.h"
#include "widgetkit/home_widget_host.h"

#include <cmath>

namespace {
std::shared_ptr<WidgetDataSource> &sourceSlot()
{
    static std::shared_ptr<WidgetDataSource> source;
    return source;
}

QString dayKey(const QDate &date)
{
    // ASCII digits whatever the interface locale.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString periodKey(int year, int month)
{
    // Zero padding keeps the key at six digits: year 2024 and month 3 give "202403".
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

std::pair<int, int> effectiveMonth(std::pair<int, int> shown)
{
    // Both parts must be at least 1; a pair such as (2024, 0) falls back to the current year and
    // month as a whole, not just to the current month.
    if (shown.first >= 1 && shown.second >= 1)
        return shown;
    const QDate today = fromSeconds(nowSeconds()).date();
    return { today.year(), today.month() };
}

Json summaryObject(
    const WidgetPeriodFigures &period, const std::optional<WidgetPeriodFigures> &previous, int dayCount)
{
    Json s = Json::object();
    s["outcome"] = period.outcome;
    s["income"] = period.income;
    s["balance"] = period.balance;
    // Null means there is no previous period at all, which differs from the 100 that increase()
    // gives when the previous amount was zero.
    s["outcomeIncrease"]
        = previous ? Json(WidgetKitHelper::increase(period.outcome, previous->outcome)) : Json(nullptr);
    s["incomeIncrease"]
        = previous ? Json(WidgetKitHelper::increase(period.income, previous->income)) : Json(nullptr);
    s["billCount"] = period.billCount;
    s["dayCount"] = dayCount;
    return s;
}

Json todayObject(const WidgetDay &today)
{
    Json t = Json::object();
    t["outcome"] = today.outcome;
    t["income"] = today.income;
    return t;
}

Json graceList(const QList<WidgetGraceCard> &cards)
{
    Json list = Json::array();
    for (const WidgetGraceCard &card : cards)
        list.push_back(WidgetKitHelper::graceCardObject(card));
    return list;
}

Json xDaysObject(const QList<WidgetDay> &days)
{
    Json map = Json::object();
    // The day is the key, so two entries with the same date would leave only the later one.
    for (const WidgetDay &day : days)
        map[toStd(dayKey(day.date))] = WidgetKitHelper::dayObject(day);
    return map;
}

// Everything the document needs, collected across the awaits so that assemble() can write it in
// one go without waiting. The defaults stand for whatever was not loaded.
struct DocumentParts {
    QString bookRange;
    int year = 0;
    int month = 0;
    WidgetPeriodFigures period;
    std::optional<WidgetPeriodFigures> previous;
    int dayCount = 1;
    WidgetDay today;
    Json xdays;
    WidgetBudgetFigures budget;
    QList<WidgetGraceCard> grace;
    std::optional<Json> account;
};

Json assemble(const DocumentParts &p)
{
    const std::string period = toStd(periodKey(p.year, p.month));
    Json doc = Json::object();
    doc["bookrange"] = toStd(p.bookRange);
    doc["summary" + period] = summaryObject(p.period, p.previous, p.dayCount);
    // The day in this key comes from the clock at assembly, not from the date inside the loaded
    // figures.
    doc["todaysummary" + toStd(dayKey(fromSeconds(nowSeconds()).date()))] = todayObject(p.today);
    doc["xdays"] = p.xdays;
    doc["month_stat" + period] = WidgetKitHelper::dayList(p.period);
    doc["budget" + period] = WidgetKitHelper::budgetObject(p.budget);
    doc["gracePeriod"] = graceList(p.grace);
    doc["account"] = p.account ? *p.account : Json(nullptr);
    return doc;
}
} // namespace

void WidgetKitHelper::setDataSource(std::shared_ptr<WidgetDataSource> source)
{
    sourceSlot() = std::move(source);
}

double WidgetKitHelper::increase(double current, double previous)
{
    // Written as a negated test so that a NaN previous amount also ends here, along with zero and
    // negative ones. Otherwise 150 against 100 gives 50 / 100 * 100 = 50, and 50 against 100 gives
    // -50.
    if (!(previous > 0))
        return 100;
    return Decimal::div(Decimal::sub(current, previous), previous) * 100;
}

Json WidgetKitHelper::dayObject(const WidgetDay &day)
{
    Json d = Json::object();
    d["date"] = toStd(dayKey(day.date));
    d["outcome"] = day.outcome;
    d["income"] = day.income;
    return d;
}

Json WidgetKitHelper::dayList(const WidgetPeriodFigures &period)
{
    Json list = Json::array();
    // Adding a day to an invalid date leaves it invalid, so without this check a loop from an
    // invalid start would not reach its end. A start after the end also gives an empty list.
    if (!period.rangeStart.isValid() || !period.rangeEnd.isValid())
        return list;
    // Calendar days, not 24-hour steps, so a change of summer time cannot
    // skip or repeat a day.
    for (QDate d = period.rangeStart; d <= period.rangeEnd; d = d.addDays(1)) {
        WidgetDay day { d, 0.0, 0.0 };
        // The first group with this date wins, and groups outside the range are left out. With
        // bills only on the 2nd, a range from the 1st to the 3rd gives three entries, the outer
        // two zero.
        for (const WidgetDay &group : period.days) {
            if (group.date == d) {
                day = group;
                break;
            }
        }
        list.push_back(dayObject(day));
    }
    return list;
}

Json WidgetKitHelper::budgetObject(const WidgetBudgetFigures &budget)
{
    double total = 0.0;
    double used = 0.0;
    qint64 daysLeft = 0;
    // Without a full budget the amounts and the day count stay zero, but the year and month are
    // still written.
    if (budget.hasFullBudget) {
        total = budget.total;
        used = budget.used;
        const qint64 remaining = budget.periodEndSec - nowSeconds();
        // The running day counts as a whole one: 0 to 86399 seconds left give 1, 86400 give 2. The
        // sign test is needed because division truncates toward zero, so -1 / 86400 + 1 would
        // still give 1 for an ended period.
        daysLeft = remaining >= 0 ? remaining / 86400 + 1 : 0;
    }
    const double left = Decimal::sub(total, used);
    // An overspent or ended budget gives 0, which also avoids dividing by zero. With 300 in total,
    // 100 used and 4 days left, the daily amount is 200 / 4 = 50.
    const double leftAveDay = left > 0 && daysLeft > 0 ? Decimal::div(left, double(daysLeft)) : 0.0;
    Json summary = Json::object();
    summary["year"] = budget.year;
    summary["month"] = budget.month;
    summary["total"] = total;
    summary["used"] = used;
    summary["leftAveDay"] = leftAveDay;
    Json b = Json::object();
    b["summary"] = summary;
    b["cateList"] = Json::array();
    return b;
}

Json WidgetKitHelper::graceCardObject(const WidgetGraceCard &card)
{
    Json c = Json::object();
    c["id"] = card.id;
    c["name"] = toStd(card.name);
    c["statein"] = card.statein;
    c["stateDate"] = card.stateDate;
    c["payDate"] = toStd(card.payDate);
    c["icon"] = toStd(card.icon);
    return c;
}

QCoro::Task<Json> WidgetKitHelper::loadLatestXDaysData(std::shared_ptr<WidgetDataSource> source)
{
    // The clock is read once so that both ends of the window agree. The window is 7 * 86400
    // seconds long and starts at the present time of day, so it can touch eight calendar dates.
    const qint64 now = nowSeconds();
    const QList<WidgetDay> days = co_await source->loadDays(now - kLatestDaysSec, now);
    co_return xDaysObject(days);
}

QCoro::Task<Json> WidgetKitHelper::buildDocument(std::shared_ptr<WidgetDataSource> source)
{
    DocumentParts p;
    // The month is settled once, before the first await, so the figures, the comparison and the
    // keys all speak of the same month even if the home page moves on during loading.
    std::tie(p.year, p.month) = effectiveMonth(source->checkMonth());
    p.bookRange = source->bookRange();
    p.period = co_await source->loadPeriod(p.year, p.month);
    if (const auto prev = source->previousPeriod(p.year, p.month))
        p.previous = co_await source->loadPeriod(prev->first, prev->second);
    p.account = source->account();
    // The day count is asked for only when there is an account; otherwise it is 1.
    p.dayCount = p.account ? source->dayCount() : 1;
    p.xdays = co_await loadLatestXDaysData(source);
    p.budget = co_await source->loadBudget();
    p.today = co_await source->loadToday();
    // When switched off, the list stays empty and "gracePeriod" is written as an empty array, not
    // left out.
    if (UserApiConfigs::isGracePeriodEnabled())
        p.grace = co_await source->loadGracePeriods();
    co_return assemble(p);
}

QCoro::Task<> WidgetKitHelper::refreshWidgetKit()
{
    HomeWidgetHost *host = HomeWidgetHost::current();
    // This own reference keeps the source alive through the awaits, even if setDataSource()
    // replaces it meanwhile.
    const std::shared_ptr<WidgetDataSource> source = sourceSlot();
    if (!host || !source)
        co_return;
    const Json document = co_await buildDocument(source);
    co_await host->send(fromStd(document.dump()));
}

QString WidgetKitHelper::beautyValue(double v)
{
    if (v == 0)
        return QStringLiteral("0.00");
    // The limits apply to the absolute value, largest first, so negative amounts are shortened
    // too: -2500 becomes -2.5 with K. 999999 is still below the first limit and is formatted as
    // 999.999 with K.
    if (std::fabs(v) >= 1000000)
        return formatMoney(v / 1000000, -1, QString(), 2, true) + QLatin1Char('M');
    if (std::fabs(v) >= 1000)
        return formatMoney(v / 1000, -1, QString(), 2, true) + QLatin1Char('K');
    return formatMoney(v, -1, QString(), 2, true);
}
