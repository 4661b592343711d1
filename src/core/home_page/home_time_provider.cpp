/*
 * Holds the displayed period for the process and signals each write. checkMonth works out the
 * default from the current book's configuration; the first read uses it as the initial value, and
 * resetMonth pushes it through set so that listeners hear of it.
 */
#include "core/home_page/home_time_provider.h"

#include "bean/book.h"
#include "bean/book_config.h"
#include "book/book_manager.h"

#include <memory>

namespace {
std::unique_ptr<HomeTimeProvider> &holder()
{
    static std::unique_ptr<HomeTimeProvider> h;
    return h;
}
} // namespace

HomeTimeProvider &HomeTimeProvider::instance()
{
    auto &h = holder();
    if (!h)
        h.reset(new HomeTimeProvider());
    return *h;
}

void HomeTimeProvider::resetForTest()
{
    holder().reset();
}

DateFilter HomeTimeProvider::value()
{
    if (!_value)
        _value = checkMonth();
    return *_value;
}

void HomeTimeProvider::set(DateFilter filter)
{
    // Stored before the signal, so a receiver that calls value() gets the new period.
    _value = filter;
    emit changed(filter);
}

DateFilter checkMonth()
{
    return BookConfig::currentPeriod(BookManager::instance().currentBook().config);
}

void resetMonth()
{
    homeTimeProvider().set(checkMonth());
}
