/*
 * Turns a range text into a first day of the month and derives period bounds, a printed span and
 * the current period from it. Construction and fromJson go through setRangeValue, which sets
 * startDay along with range, so code that assigns range directly must keep the two in step. The
 * static functions accept an absent configuration and then use the calendar month.
 */
#include "bean/book_config.h"

#include "bean/filter/date_filter.h"
#include "common/json/json_field.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "utils/datetime_exts.h"

#include <QLocale>

namespace {
constexpr const char *kRecord = "BookConfig";
}

// Storing first shows with a text such as "m1": setRangeValue leaves the range alone, so "m1"
// stays with start day 1.
BookConfig::BookConfig(std::optional<QString> rangeValue)
    : range(rangeValue)
{
    setRangeValue(rangeValue);
}

std::optional<BookConfig> BookConfig::fromJson(const Json &map)
{
    if (!map.is_object() || map.empty())
        return std::nullopt;
    // A null or absent "range" in a non-empty map gives a configuration without a range, not none.
    const auto it = map.find("range");
    std::optional<QString> value;
    if (it != map.end() && !it->is_null()) {
        if (!it->is_string())
            throw JsonFormatError(
                QStringLiteral("%1.range is not a text: %2").arg(QLatin1String(kRecord), dumpJsonText(*it)));
        value = fromStd(it->get<std::string>());
    }
    return BookConfig(value);
}

Json BookConfig::toJson() const
{
    if (!range || range->isEmpty())
        return nullptr;
    Json j = Json::object();
    j["range"] = toStd(*range);
    return j;
}

void BookConfig::setRangeValue(const std::optional<QString> &value)
{
    // Reset before any branch, so each exit except the accepted custom day leaves 1.
    startDay = 1;
    if (!value) {
        range.reset();
        return;
    }
    const QString &v = *value;
    if (v == QStringLiteral("q") || v == QStringLiteral("y") || v == QStringLiteral("all")) {
        range = v;
        return;
    }
    if (v.startsWith(u'm')) {
        bool ok = false;
        // For "m15" the part after the letter gives 15, which becomes the start day.
        const int day = v.mid(1).toInt(&ok);
        if (ok && day >= 2) {
            range = v;
            startDay = day;
        }
        return;
    }
    range.reset();
}

// Day 1 is the plain calendar month, which is stored as no range.
std::optional<QString> BookConfig::buildRangeValue(int day)
{
    if (day > 1)
        return QStringLiteral("m") + QString::number(day);
    return std::nullopt;
}

std::array<qint64, 2> BookConfig::getTimeRangeInSec(
    int year, int month, const std::optional<BookConfig> &config)
{
    const int day = config ? config->startDay : 1;
    // With start day 10, March 2024 runs from 10 March 00:00:00 to 9 April 23:59:59. The end is
    // inclusive, so adjoining periods share no second. December passes month 13, which
    // localSeconds has to carry into the next year.
    return { localSeconds(year, month, day), localSeconds(year, month + 1, day) - 1 };
}

std::array<qint64, 2> BookConfig::getTimeRangeByDateFilter(
    const DateFilter &filter, const std::optional<BookConfig> &config)
{
    if (filter.isMonthFilter())
        return getTimeRangeInSec(filter.year, filter.month, config);
    return { filter.getStartDayInSec(), filter.getEndDayInSec() };
}

std::optional<QString> BookConfig::getRangDisplay(
    const std::optional<BookConfig> &config, int year, int month, bool simply)
{
    if (!config || !config->isCustomMonth())
        return std::nullopt;
    const int day = config->startDay;
    const QDateTime first = localDateTime(year, month, day);
    // One day before the next period starts: start day 5 in March prints 5 March to 4 April.
    const QDateTime last = localDateTime(year, month + 1, day - 1);
    const char *skeleton = simply ? "MMMd" : "yMd";
    const QLocale locale;
    return DateTimeExtension::formatSkeleton(first, skeleton, locale) + QStringLiteral(" ~ ")
        + DateTimeExtension::formatSkeleton(last, skeleton, locale);
}

DateFilter BookConfig::currentPeriod(const std::optional<BookConfig> &config)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime);
    const QDate today = now.date();
    if (config && config->range == QStringLiteral("y"))
        return DateFilter::newYearFilter(today.year());
    if (config && config->isAll())
        return DateFilter();
    // With start day 10, 5 March still belongs to February's period, and 5 January 2024 to
    // December 2023. A "q" range matches none of these branches and opens on the current month.
    if (config && config->isCustomMonth()
        && toSeconds(now) < localSeconds(today.year(), today.month(), config->startDay)) {
        return today.month() == 1 ? DateFilter::create(today.year() - 1, 12)
                                  : DateFilter::create(today.year(), today.month() - 1);
    }
    return DateFilter::create(today.year(), today.month());
}
