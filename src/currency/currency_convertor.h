#pragma once

#include "bean/asset.h"
#include "bean/currency.h"
#include "currency/currency_price_map.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Amounts per currency code, in the order they were summed.
using CurrencyMoneyMap = std::vector<std::pair<QString, double>>;

// The rows `loadCurrency` found, each possibly missing.
struct CurrencyRows {
    std::optional<Currency> source;
    std::optional<Currency> target;
    std::optional<Currency> third;
};

// Exchange rates against the base currency (the session's) and conversion of
// per-currency amounts into it. Stateless apart from the one flag that keeps
// two screens from refreshing the rates at once.
class CurrencyConvertor {
public:
    // The row of every account's currency (the base currency for an account
    // without one) and of the base currency, each read once from the table.
    static QCoro::Task<CurrencyPriceMap> loadCurrencyMap(std::vector<Asset> assets);
    // The given rows by code, plus the base currency's own row read from the
    // table when the rows do not hold it.
    static QCoro::Task<CurrencyPriceMap> priceMapOf(std::vector<Currency> rows);

    // True when a code has no row or a currency other than the base has no
    // usable price.
    static bool needConvert(const CurrencyPriceMap *map);
    // A fresh map from the server when the rates need it; none tells the
    // caller to keep the map it has.
    static QCoro::Task<std::optional<CurrencyPriceMap>> startConvert(CurrencyPriceMap map);
    static CurrencyPriceMap _doConvertInner(const CurrencyPriceMap &map, const QList<Currency> &list);

    // Base units per unit of `code`; 0 when no usable price is known, never
    // an infinite or undefined number.
    static double getCurrencyPrice(const CurrencyPriceMap *map, const QString &code);
    // Each product and each partial sum is cut to cents.
    static double convertMoneyToBase(const CurrencyPriceMap *map, const CurrencyMoneyMap &money);

    // The rows of three codes from the table, from the server for a missing
    // source or target row. Always ends, with whatever it found.
    static QCoro::Task<CurrencyRows> loadCurrency(
        std::optional<QString> source, std::optional<QString> target, std::optional<QString> third);

    // A price that can be divided by and multiplied with.
    static bool usablePrice(double price);

    static bool inFlight();
    static void setLoadDelayForTest(int ms);
    static void resetForTest();

    static constexpr const char *kUnlistedToast = "Not support this currency, symbol=";

private:
    static QCoro::Task<std::optional<CurrencyPriceMap>> refreshRates(CurrencyPriceMap map);
};
