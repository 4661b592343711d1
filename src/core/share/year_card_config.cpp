#include "core/share/year_card_config.h"

#include "bean/billlist/bill_stat_item.h"
#include "bean/billlist/time_range_statistics.h"
#include "bean/user.h"
#include "common/money/decimal.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <cmath>

std::optional<YearCardConfig> YearCardConfig::fromTimeRangeStat(int year, const TimeRangeStatistics &stat)
{
    const auto &held = SessionContext::instance().user();
    if (!held || !SessionContext::instance().signedIn())
        return std::nullopt;
    std::optional<User> user;
    try {
        user = User::fromJson(*held);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!user)
        return std::nullopt;
    // The registration time is read first: a missing one is set to now.
    const qint64 regTime = user->registTime().toSecsSinceEpoch();
    const int days = user->dayCount();
    YearCardConfig c = fromStat(year, stat, regTime, days);
    c.avatarUrl = user->avatar;
    return c;
}

YearCardConfig YearCardConfig::fromStat(
    int year, const TimeRangeStatistics &stat, std::optional<qint64> regTime, int regDayCount)
{
    YearCardConfig c;
    c.year = year;
    c.totalSpend = stat.getTotalSpend();
    c.totalIncome = stat.getTotalIncome();
    c.billCount = stat.bills ? int(stat.bills->size()) : 0;
    if (stat.spendCategoryStats && !stat.spendCategoryStats->empty()) {
        c.maxCategory = stat.spendCategoryStats->front().category;
        c.minCategory = stat.spendCategoryStats->back().category;
    }
    c.regStartTime = regTime;
    c.regDayCount = regDayCount;
    double largest = 0, smallest = 0;
    bool smallestSet = false;
    QSet<QString> days;
    if (stat.bills && stat.bills->list()) {
        for (const Bill &b : *stat.bills->list()) {
            if (b.isAllSpend()) {
                const double s = BillStatItem::fromBill(b).statSet.totalSpend();
                if (s > 0) {
                    largest = std::max(largest, s);
                    smallest = smallestSet ? std::min(smallest, s) : s;
                    smallestSet = true;
                }
            }
            days.insert(time2Date(b.time));
        }
    }
    c.maxSpend = largest;
    c.minSpend = smallest;
    c.recordDayCount = int(days.size());
    return c;
}

QString YearCardConfig::beautyValue(double value)
{
    if (std::abs(value) > 1000000)
        return formatChartValue(value, 1, false);
    return formatMoney(value);
}

QList<CardDataItem> YearCardConfig::getItems() const
{
    QList<CardDataItem> items;
    const QString dir = QStringLiteral("assets/share/");
    if (totalSpend >= 0 && dataMode == 1)
        items << CardDataItem { dir + "year_card_spend.png", beautyValue(totalSpend), S::total_spend() };
    if (totalIncome >= 0 && dataMode == 1)
        items << CardDataItem { dir + "year_card_income.png", beautyValue(totalIncome), S::total_income() };
    if (maxCategory)
        items << CardDataItem { dir + "year_card_max_category3.png", maxCategory->name.value_or(QString()),
            S::share_card_max_category() };
    if (minCategory)
        items << CardDataItem { dir + "year_card_min_category2.png", minCategory->name.value_or(QString()),
            S::share_card_min_category() };
    items << CardDataItem { dir + "year_card_max_spend.png", beautyValue(maxSpend),
        S::share_card_max_spend() };
    items << CardDataItem { dir + "year_card_min_spend.png", beautyValue(minSpend),
        S::share_card_min_spend() };
    if (billCount > 0)
        items << CardDataItem { dir + "year_card_count.png",
            QString::number(billCount) + S::search_page_count_suffix(), S::share_card_bill_count() };
    if (recordDayCount > 0)
        items << CardDataItem { dir + "year_card_record2.png",
            QString::number(recordDayCount) + S::register_day_suffix(), S::share_card_record_daycount() };
    const YearCardType type = getType();
    items << CardDataItem { type.image, type.title, type.hint };
    return items;
}

YearCardType YearCardConfig::getType() const
{
    const double d = Decimal::sub(totalIncome, totalSpend);
    const QString dir = QStringLiteral("assets/share/");
    if (d > 10000)
        return { dir + "year_card_type_rich.png", S::share_card_type_rich(), S::share_card_type_rich_hint() };
    if (d <= -10000)
        return { dir + "year_card_type_poor.png", S::share_card_type_poor(), S::share_card_type_poor_hint() };
    return { dir + "year_card_type_zero.png", S::share_card_type_zero(), S::share_card_type_zero_hint() };
}

QString YearCardConfig::regSentence() const
{
    const QString date = regStartTime ? time2Date(*regStartTime) : QString();
    return QStringList { S::share_card_reg_start_prefix(), date, S::share_card_reg_start_prefix2(),
        QString::number(regDayCount), S::share_card_reg_start_suffix() }
        .join(QLatin1Char(' '));
}

void YearCardConfig::raiseByInstallments(const std::vector<Installment> &plans, const QSet<qint64> &bookIds)
{
    std::optional<double> best;
    for (const Installment &plan : plans) {
        if (!plan.data || !plan.data->category || !bookIds.contains(plan.data->category->bookId))
            continue;
        const double total = plan.totalMoney + plan.totalFee;
        if (!best || total > *best)
            best = total;
    }
    if (best && maxSpend < *best)
        maxSpend = *best;
}

QColor YearCardTheme::itemBoxColor() const
{
    return dataItemBgColor.value_or(QColor::fromRgba(0x80FFFFFF));
}

YearCardTheme YearCardTheme::newTheme(const QString &name, QColor color, std::optional<QColor> bgColor,
    std::optional<QColor> dataItemBgColor, std::optional<QColor> footerBgColor,
    std::optional<QColor> textColor)
{
    YearCardTheme t;
    t.name = name;
    t.color = color;
    QColor tint = color;
    tint.setAlpha(0x30);
    t.bgColor = bgColor.value_or(tint);
    t.textColor = textColor;
    QColor sub = textColor.value_or(color);
    sub.setAlpha(0x96);
    t.subTextColor = sub;
    t.footerBgColor = footerBgColor;
    t.dataItemBgColor = dataItemBgColor;
    return t;
}

QList<YearCardTheme> YearCardTheme::themes()
{
    const QColor grey = QColor::fromRgba(0xFF555555);
    return {
        newTheme(QStringLiteral("darkblue"), QColor::fromRgba(0xFF1F78CC)),
        newTheme(QStringLiteral("green"), QColor::fromRgba(0xFF68B984), {}, {}, {}, grey),
        newTheme(QStringLiteral("ping"), QColor::fromRgba(0xFFFF8E9E), {}, {}, {}, grey),
        newTheme(QStringLiteral("wine"), QColor::fromRgba(0xFF400008), QColor::fromRgba(0xFFFFDAD2)),
        newTheme(QStringLiteral("red"), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFC20C0C),
            QColor::fromRgba(0x40222222), QColor::fromRgba(0xFF333333)),
    };
}

YearCardTheme YearCardTheme::getTheme(int presses)
{
    const QList<YearCardTheme> all = themes();
    const int n = int(all.size());
    return all.at(((presses % n) + n) % n);
}
