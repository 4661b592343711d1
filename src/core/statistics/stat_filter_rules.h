#pragma once

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"

#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the small statistics controls (filter button, period bar,
// period switch, currency selector), kept out of the widgets so they can be
// checked without a window.
class StatFilterRules {
public:
    // The filter button shows "applied" for a custom range, books other than
    // the current one alone, members, tags or categories; a month or a year
    // and the currency never count.
    static bool isFilterApplied(const DateFilter &date, const BookFilter *books, qint64 currentBookId,
        const BookMemberFilter *members, const std::optional<TagsFilter> &tags,
        const std::optional<CategoriesFilter> &categories);
    // The same over the shared statistics providers.
    static bool isStatFilterApplied();

    // The category row's label: empty, one name, or the first name with the count.
    static QString categoriesLabel(const std::optional<CategoriesFilter> &filter);

    // Arrows only for a month or a year.
    static bool hasArrows(const DateFilter &date);
    // One step back or forward; none when the step is refused (below year 0,
    // past `maxDate`, or a range / all time).
    static std::optional<DateFilter> stepPeriod(
        const DateFilter &date, bool previous, const std::optional<QDateTime> &maxDate = std::nullopt);
    // Where the month / year picker starts: the period itself for a month or
    // a year, else the current month.
    static DateFilter pickerStart(const DateFilter &date);
    // A picked period as a fresh filter.
    static DateFilter pickedPeriod(const DateFilter &chosen);
    // The statistics bar's title: "2026-03" for a month, "2026" for a year,
    // none otherwise (the default title).
    static std::optional<QString> statBarTitle(const DateFilter &date);
    // The spoken period of the centre button ("Year 2026, month 3").
    static QString spokenPeriod(const DateFilter &date);

    // The period switch and the date bar: stores the period, then reloads.
    static void changeStatPeriod(int year, int month);
    // The currency selector: stores the currency (none: all), then reloads.
    static void changeStatCurrency(const std::optional<QString> &symbol);

    // The currency button is an empty box when at most one currency was met
    // and it is the base currency.
    static bool currencyButtonVisible(
        const std::optional<QStringList> &currencies, const QString &baseCurrency);
    // "USD ($)"; the all row's text for none.
    static QString currencyRowText(const std::optional<QString> &symbol);
};

// Drops a change that follows the last accepted one within `windowMs`.
class StatChangeThrottle {
public:
    explicit StatChangeThrottle(qint64 windowMs = 300)
        : _windowMs(windowMs)
    {
    }
    bool accept(qint64 nowMs);

private:
    qint64 _windowMs;
    qint64 _lastMs = -1;
};

// Where the currency popover stands, in screen pixels.
struct CurrencyPopoverPlacement {
    double width = 0;
    double left = 0;
    double top = 0;
    double pointerLeft = 0; // relative to the panel
};

class CurrencyPopoverGeometry {
public:
    static constexpr double kMargin = 12;
    static constexpr double kPointerWidth = 18;
    static constexpr double kPointerHeight = 10;
    // The panel width from the widest text `m`; never wider than the window
    // allows, so the panel always has a place.
    static double panelWidth(double widestText, double screenWidth);
    static CurrencyPopoverPlacement place(const QRectF &button, double panelWidth, const QSizeF &screen);
};
