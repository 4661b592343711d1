#pragma once

#include "bean/currency.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Exchange prices that account totals are converted with. The statistics
// take them as a parameter, so a new rate list replaces only this object and
// tests hand in their own prices.
class CurrencyRates {
public:
    virtual ~CurrencyRates() = default;

    virtual QString baseCurrency() const = 0;
    // The currency codes the rates were asked for.
    virtual QStringList codes() const = 0;
    // The stored price of one unit against the base currency; none when the
    // code has no record.
    virtual std::optional<double> basePrice(const QString &code) const = 0;

    // 1 for the base currency, else the currency's price over the base
    // currency's (1 when that is unknown); 0 when no positive price is known.
    double priceOf(const QString &code) const;
    // A currency without a record, or a foreign one without a positive price.
    bool needConvert() const;
    // A code other than the base currency is present.
    bool hasOtherCurrency() const;
};

// Per-currency amounts summed in the base currency: each amount times its
// price (2-decimal product), added with 2-decimal rounding. 0 without rates
// or with no codes.
double convertMoneyToBase(const QMap<QString, double> &moneyMap, const CurrencyRates *rates);

// Rates read from a list of currency records keyed by code; a code mapped to
// none has no record.
class PriceMapRates : public CurrencyRates {
public:
    using PriceMap = QMap<QString, std::optional<Currency>>;

    PriceMapRates(PriceMap map, QString baseCurrency);

    QString baseCurrency() const override { return _base; }
    QStringList codes() const override { return _map.keys(); }
    std::optional<double> basePrice(const QString &code) const override;

    const PriceMap &map() const { return _map; }

private:
    PriceMap _map;
    QString _base;
};
