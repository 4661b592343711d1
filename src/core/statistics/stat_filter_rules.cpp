/*
 * Holds the decisions behind the statistics filter bar: whether a filter counts as applied, how
 * the period steps and is labelled, when the currency button shows and where its popover sits.
 * Most functions work only on their arguments. Those that change the period or currency write to
 * the shared providers and then raise the refresh count.
 */
#include "core/statistics/stat_filter_rules.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/statistics/stat_filter_providers.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"

#include <algorithm>

// A plain month or year does not count as a filter, but a date range does. The currency has no say
// here, and a null books or members pointer skips its check.
bool StatFilterRules::isFilterApplied(const DateFilter &date, const BookFilter *books, qint64 currentBookId,
    const BookMemberFilter *members, const std::optional<TagsFilter> &tags,
    const std::optional<CategoriesFilter> &categories)
{
    if (date.start && date.end)
        return true;
    if (books) {
        // Several books count even when the current one is among them; a single book counts only
        // when it isn't the current one.
        if (books->books().size() > 1)
            return true;
        if (!books->contains(currentBookId))
            return true;
    }
    if (members && members->hasValue())
        return true;
    if (tags && tags->hasFilter())
        return true;
    return categories && !categories->isEmpty();
}

bool StatFilterRules::isStatFilterApplied()
{
    StatFilterProviders &p = statFilters();
    return isFilterApplied(p.dateFilter(), p.bookFilter(), BookManager::instance().getCurrentBookId(),
        p.memberFilter(), p.tagsFilter(), p.categoriesFilter());
}

// Unnamed categories are neither shown nor counted: "Food", "" and "Rent" give "Food 等2项".
QString StatFilterRules::categoriesLabel(const std::optional<CategoriesFilter> &filter)
{
    if (!filter || filter->isEmpty())
        return QString();
    QStringList names;
    for (const Category &c : filter->categories) {
        const QString name = c.name.value_or(QString());
        if (!name.isEmpty())
            names << name;
    }
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return names.first();
    return names.first() + QStringLiteral(" 等") + QString::number(names.size()) + QStringLiteral("项");
}

bool StatFilterRules::hasArrows(const DateFilter &date)
{
    return date.year >= 1 && !date.start && !date.end;
}

std::optional<DateFilter> StatFilterRules::stepPeriod(
    const DateFilter &date, bool previous, const std::optional<QDateTime> &maxDate)
{
    if (!hasArrows(date))
        return std::nullopt;
    if (date.isYearFilter()) {
        const int target = date.year + (previous ? -1 : 1);
        if (target < 0)
            return std::nullopt;
        // Years are compared alone, so a limit in the middle of 2024 still allows 2024.
        if (maxDate && target > maxDate->date().year())
            return std::nullopt;
        return DateFilter::newYearFilter(target);
    }
    int year = date.year;
    int month = date.month + (previous ? -1 : 1);
    // Wraps over the year's end: one step back from 2024-01 gives month 0, which becomes 2023-12.
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // The first of the month is what must not pass the limit: with a limit of 2024-05-15, May is
    // allowed and June is refused.
    if (maxDate && localDateTime(year, month, 1) > *maxDate)
        return std::nullopt;
    return DateFilter::newMonthFilter(year, month);
}

DateFilter StatFilterRules::pickerStart(const DateFilter &date)
{
    if (hasArrows(date))
        return date;
    return DateFilter::newMonthFilter();
}

// Rebuilds the period from its year and month alone, so nothing else in the chosen filter is
// carried over.
DateFilter StatFilterRules::pickedPeriod(const DateFilter &chosen)
{
    if (chosen.isAll())
        return DateFilter();
    if (chosen.isYearFilter())
        return DateFilter::newYearFilter(chosen.year);
    return DateFilter::newMonthFilter(chosen.year, chosen.month);
}

std::optional<QString> StatFilterRules::statBarTitle(const DateFilter &date)
{
    if (!hasArrows(date))
        return std::nullopt;
    if (date.isMonthFilter())
        return QString::number(date.year) + u'-'
            + QStringLiteral("%1").arg(date.month, 2, 10, QLatin1Char('0'));
    return QString::number(date.year);
}

QString StatFilterRules::spokenPeriod(const DateFilter &date)
{
    if (!hasArrows(date))
        return QString();
    if (date.isMonthFilter())
        return S::a11y_stat_year_month(date.year, date.month);
    return S::a11y_stat_year(date.year);
}

// A month below 1 selects the whole year. The filter is set before the refresh, so views that
// reload on refreshChanged read the new period.
void StatFilterRules::changeStatPeriod(int year, int month)
{
    StatFilterProviders &p = statFilters();
    p.setDateFilter(DateFilter::create(year, month >= 1 ? std::optional<int>(month) : std::nullopt));
    p.increaseRefresh();
}

void StatFilterRules::changeStatCurrency(const std::optional<QString> &symbol)
{
    StatFilterProviders &p = statFilters();
    p.setCurrencyFilter(symbol ? std::optional<CurrencyFilter>(CurrencyFilter(*symbol)) : std::nullopt);
    p.increaseRefresh();
}

bool StatFilterRules::currencyButtonVisible(
    const std::optional<QStringList> &currencies, const QString &baseCurrency)
{
    // An unknown currency list keeps the button visible. It hides only when the base currency is
    // the sole entry; an empty list doesn't contain it, so the button stays.
    if (!currencies)
        return true;
    return !(currencies->size() <= 1 && currencies->contains(baseCurrency));
}

QString StatFilterRules::currencyRowText(const std::optional<QString> &symbol)
{
    if (!symbol)
        return S::all();
    return *symbol + QStringLiteral(" (") + CurrencyHelper::getCurrencySign(*symbol) + u')';
}

bool StatChangeThrottle::accept(qint64 nowMs)
{
    // A refused call leaves _lastMs alone, so the window runs from the last accepted one. With a
    // window of 500, calls at 1000, 1400 and 1500 are accepted, refused and accepted.
    if (_lastMs >= 0 && nowMs - _lastMs < _windowMs)
        return false;
    _lastMs = nowMs;
    return true;
}

double CurrencyPopoverGeometry::panelWidth(double widestText, double screenWidth)
{
    const double room = std::max(0.0, screenWidth - 2 * kMargin);
    // With a room of 300, a text of 100 gives 160, while a text of 250 gives 310 and is cut to 300
    // below.
    const double width = std::clamp(std::max(0.0, widestText) + 40, 0.0, room) + 20;
    // The extra 20 could push the panel past the window: it would then have
    // no place between the two margins.
    return std::min(width, room);
}

CurrencyPopoverPlacement CurrencyPopoverGeometry::place(
    const QRectF &button, double panelWidth, const QSizeF &screen)
{
    CurrencyPopoverPlacement out;
    out.width = std::min(panelWidth, std::max(0.0, screen.width() - 2 * kMargin));
    const double centre = button.left() + button.width() / 2;
    // The outer max keeps the upper bound from falling below kMargin, since std::clamp requires
    // ordered bounds; maxPointer does the same.
    const double maxLeft = std::max(kMargin, screen.width() - kMargin - out.width);
    out.left = std::clamp(centre - out.width / 2, kMargin, maxLeft);
    out.top = button.top() + button.height() + 8;
    const double maxPointer = std::max(kMargin, out.width - kMargin - kPointerWidth);
    // Measured from the panel's left edge, so the pointer still aims at the button's centre when
    // the panel was shifted to stay on screen.
    out.pointerLeft = std::clamp(centre - out.left - kPointerWidth / 2, kMargin, maxPointer);
    return out;
}
