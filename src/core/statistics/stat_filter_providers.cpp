/*
 * Holds the filters shared by the statistics views for as long as some view has a lease. Both the
 * first lease and the end of the last one reset them. Setters replace a value and then signal, so
 * a slot already reads the new one.
 */
#include "core/statistics/stat_filter_providers.h"

#include "book/book_manager.h"

StatFilterProviders &StatFilterProviders::instance()
{
    static StatFilterProviders holder;
    return holder;
}

StatFilterProviders::Lease::Lease()
{
    auto &p = instance();
    if (p._leases++ == 0)
        p.reset(); // a value nobody watched is not kept
}

StatFilterProviders::Lease::~Lease()
{
    auto &p = instance();
    if (--p._leases == 0)
        p.reset();
}

// Emits none of the change signals declared here. Deleting a null pointer does nothing, so this
// also works before either object was created.
void StatFilterProviders::reset()
{
    _date = DateFilter::newMonthFilter();
    _currency.reset();
    _tags.reset();
    _categories.reset();
    _refresh = 0;
    // Views that kept a pointer see it cleared rather than dangling.
    delete _books.data();
    delete _members.data();
}

void StatFilterProviders::setDateFilter(DateFilter filter)
{
    _date = std::move(filter);
    emit dateFilterChanged();
}

void StatFilterProviders::setCurrencyFilter(std::optional<CurrencyFilter> filter)
{
    _currency = std::move(filter);
    emit currencyFilterChanged();
}

void StatFilterProviders::setTagsFilter(std::optional<TagsFilter> filter)
{
    _tags = std::move(filter);
    emit tagsFilterChanged();
}

void StatFilterProviders::setCategoriesFilter(std::optional<CategoriesFilter> filter)
{
    _categories = std::move(filter);
    emit categoriesFilterChanged();
}

void StatFilterProviders::increaseRefresh()
{
    ++_refresh;
    emit refreshChanged(_refresh);
}

BookFilter *StatFilterProviders::bookFilter()
{
    // The QPointer turns null once reset deletes the object, so the next call builds a new one
    // from the book that is current then.
    if (!_books)
        _books = new BookFilter(BookManager::instance().currentBook(), this);
    return _books;
}

BookMemberFilter *StatFilterProviders::memberFilter()
{
    if (!_members)
        _members = new BookMemberFilter(std::nullopt, this);
    return _members;
}
