#include "core/home_page/home_data_provider.h"

namespace {
std::unique_ptr<HomeDataProvider> &holder()
{
    static std::unique_ptr<HomeDataProvider> h;
    return h;
}
} // namespace

HomeDataProvider &HomeDataProvider::instance()
{
    auto &h = holder();
    if (!h)
        h.reset(new HomeDataProvider());
    return *h;
}

void HomeDataProvider::resetForTest()
{
    holder().reset();
}

HomeDataProvider::Value HomeDataProvider::value()
{
    if (!_value)
        _value = std::make_shared<const HomePageDataList>(DateFilter::newMonthFilter());
    return _value;
}

void HomeDataProvider::set(Value list)
{
    _value = std::move(list);
    emit changed();
}

HomeDataProvider::Watch::Watch(HomeDataProvider *p)
    : _p(p)
{
    ++_p->_watchers;
}

HomeDataProvider::Watch::~Watch()
{
    if (--_p->_watchers == 0)
        _p->_value.reset();
}
