/*
 * Maintains a list of currencies together with one chosen symbol, which can be set without any
 * listed currency. Adding and removing keep the symbol usable, and readers fall back from one to
 * the other.
 */
#include "bean/filter/currency_filter.h"

#include <QStringList>
#include <algorithm>

void CurrencyFilter::add(const Currency &currency)
{
    const bool listed = std::any_of(currencies.cbegin(), currencies.cend(),
        [&currency](const Currency &c) { return c.symbol == currency.symbol; });
    if (listed)
        return;
    const bool wasEmpty = currencies.isEmpty();
    currencies.append(currency);
    // A symbol given at construction survives the first add.
    if (wasEmpty && !_symbol)
        _symbol = currency.symbol;
}

void CurrencyFilter::remove(const Currency &currency)
{
    currencies.removeIf([&currency](const Currency &c) { return c.symbol == currency.symbol; });
    // With A and B listed and A chosen, removing A moves the choice to B.
    if (_symbol == currency.symbol)
        _symbol = currencies.isEmpty() ? std::nullopt : std::optional<QString>(currencies.first().symbol);
}

void CurrencyFilter::clear()
{
    currencies.clear();
    _symbol.reset();
}

std::optional<QString> CurrencyFilter::symbol() const
{
    if (_symbol)
        return _symbol;
    if (!currencies.isEmpty())
        return currencies.first().symbol;
    return std::nullopt;
}

QString CurrencyFilter::getValue() const
{
    // The symbol is written only when nothing is listed; otherwise the list alone decides the
    // text.
    if (currencies.isEmpty() && _symbol)
        return *_symbol;
    QStringList symbols;
    for (const Currency &c : currencies)
        symbols << c.symbol;
    return symbols.join(u',');
}
