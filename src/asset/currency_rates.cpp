/*
 * Converts amounts to the base currency with prices that subclasses supply through basePrice().
 * convertMoneyToBase() weights each amount by priceOf(), so a currency without a positive price
 * adds 0 to the sum instead of stopping it.
 */
#include "asset/currency_rates.h"

#include "utils/decimal.h"

double CurrencyRates::priceOf(const QString &code) const
{
    const QString base = baseCurrency();
    // An empty code counts as the base currency.
    if (code.isEmpty() || code == base)
        return 1;
    const std::optional<double> price = basePrice(code);
    if (!price || *price <= 0)
        return 0;
    const std::optional<double> basePriceOfBase = basePrice(base);
    // A base record without a usable price would divide by zero; the base
    // currency is one unit of itself.
    const double divisor = basePriceOfBase && *basePriceOfBase > 0 ? *basePriceOfBase : 1.0;
    // A price of 7.2 with a base record of 1.2 gives 6.
    return *price / divisor;
}

bool CurrencyRates::needConvert() const
{
    const QString base = baseCurrency();
    for (const QString &code : codes()) {
        const std::optional<double> price = basePrice(code);
        if (!price)
            return true;
        // The base currency may have a zero price, because priceOf() answers 1 for it without
        // looking; a missing base record was already caught above.
        if (code != base && *price <= 0)
            return true;
    }
    return false;
}

bool CurrencyRates::hasOtherCurrency() const
{
    const QString base = baseCurrency();
    for (const QString &code : codes())
        if (code != base)
            return true;
    return false;
}

double convertMoneyToBase(const QMap<QString, double> &moneyMap, const CurrencyRates *rates)
{
    if (!rates || rates->codes().isEmpty())
        return 0;
    double sum = 0;
    for (auto it = moneyMap.cbegin(); it != moneyMap.cend(); ++it)
        sum = Decimal::add(sum, Decimal::multiple(it.value(), rates->priceOf(it.key())));
    return sum;
}

PriceMapRates::PriceMapRates(PriceMap map, QString baseCurrency)
    : _map(std::move(map))
    , _base(std::move(baseCurrency))
{
}

std::optional<double> PriceMapRates::basePrice(const QString &code) const
{
    const auto it = _map.constFind(code);
    // Covers both a code that is not in the map and one mapped to no record.
    if (it == _map.cend() || !it.value())
        return std::nullopt;
    return it.value()->baseprice;
}
