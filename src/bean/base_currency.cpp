#include "bean/base_currency.h"

namespace {
std::function<QString()> &provider()
{
    static std::function<QString()> p;
    return p;
}
} // namespace

QString baseCurrencyCode()
{
    const auto &p = provider();
    return p ? p() : QStringLiteral("CNY");
}

void setBaseCurrencyProvider(std::function<QString()> p)
{
    provider() = std::move(p);
}
