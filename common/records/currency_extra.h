#pragma once

#include "common/json/json.h"

#include <QString>
#include <optional>

// The amounts of a bill that involves more than one currency.
class CurrencyExtra {
public:
    std::optional<QString> srcSymbol; // the currency the amount was entered in
    std::optional<QString> targetSymbol;
    std::optional<QString> baseSymbol;
    double srcValue = 0; // as entered, fee or coupon included
    double targetValue = 0; // net of the fee or coupon
    double baseValue = 0; // net of the fee or coupon

    // None for null; throws JsonFormatError for a value that is neither a map
    // nor null, or a code that is not a text.
    static std::optional<CurrencyExtra> fromJson(const Json &map);
    Json toJson() const;
    Json toDbJson() const { return toJson(); }
    static CurrencyExtra copy(const CurrencyExtra &extra) { return extra; }
    QString toString() const;

    bool operator==(const CurrencyExtra &o) const;
};

Q_DECLARE_TYPEINFO(CurrencyExtra, Q_RELOCATABLE_TYPE);
