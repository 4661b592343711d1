#pragma once

#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"

#include <QObject>
#include <QPointer>

#include <optional>

// The shared filter state of every statistics view. Values live while some
// view holds a lease; when the last lease ends they are dropped, and the
// next reader starts from the initial values again (this month, the current
// book, no member, currency, tag or category filter, refresh 0).
class StatFilterProviders : public QObject {
    Q_OBJECT
public:
    static StatFilterProviders &instance();

    // Held by each view that watches or listens to the providers.
    class Lease {
    public:
        Lease();
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
    };

    // State providers: replaced as a whole.
    const DateFilter &dateFilter() const { return _date; }
    void setDateFilter(DateFilter filter);
    const std::optional<CurrencyFilter> &currencyFilter() const { return _currency; }
    void setCurrencyFilter(std::optional<CurrencyFilter> filter);
    const std::optional<TagsFilter> &tagsFilter() const { return _tags; }
    void setTagsFilter(std::optional<TagsFilter> filter);
    const std::optional<CategoriesFilter> &categoriesFilter() const { return _categories; }
    void setCategoriesFilter(std::optional<CategoriesFilter> filter);
    int refresh() const { return _refresh; }
    // Written after a filter change so the statistics reload.
    void increaseRefresh();

    // Change notifiers: one mutable object for the providers' lifetime.
    BookFilter *bookFilter();
    BookMemberFilter *memberFilter();

    int leaseCount() const { return _leases; }

signals:
    void dateFilterChanged();
    void currencyFilterChanged();
    void tagsFilterChanged();
    void categoriesFilterChanged();
    void refreshChanged(int value);

private:
    StatFilterProviders() = default;
    void reset();

    DateFilter _date = DateFilter::newMonthFilter();
    std::optional<CurrencyFilter> _currency;
    std::optional<TagsFilter> _tags;
    std::optional<CategoriesFilter> _categories;
    int _refresh = 0;
    QPointer<BookFilter> _books;
    QPointer<BookMemberFilter> _members;
    int _leases = 0;
};

// Short names the statistics views read.
inline StatFilterProviders &statFilters()
{
    return StatFilterProviders::instance();
}
