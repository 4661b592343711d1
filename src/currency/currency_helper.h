#pragma once

#include <QString>

#include <functional>
#include <optional>

class Asset;
class Bill;

// Short signs of currency codes for amounts on screen. In single-currency
// mode every sign is "" and amounts show bare. Nothing is kept here: a new
// base currency or a flipped multi-currency switch shows on the next call.
class CurrencyHelper {
public:
    // An absent or empty code is the base currency; an unknown one "¤".
    static QString getCurrencySign(const std::optional<QString> &code);
    static QString getCommonCurrencySign();
    static QString getBaseCurrencySign(const std::optional<QString> &defValue = std::nullopt);
    static QString getAssetSign(const Asset *asset);
    static QString getAssetMoneyFormat(const Asset &asset);
    static QString getBillCurrencySymbol(const Bill &bill);
    static QString getBillCurrencySign(const Bill &bill);
    static void resetBaseCurrency() { }

    // The fixed table; none for a code it does not hold.
    static std::optional<QString> signOf(const QString &code);

    static bool isMultiCurrencyOpen();
    static QString baseCurrency();
};
