#pragma once

#include "bean/i_bean.h"

#include <QString>
#include <optional>

// The amounts of a bill that involves more than one currency.
class CurrencyExtra : public IBean {
public:
    std::optional<QString> srcSymbol; // the currency the amount was entered in
    double srcValue = 0; // as entered, fee or coupon included
    std::optional<QString> targetSymbol;
    double targetValue = 0; // net of the fee or coupon
    std::optional<QString> baseSymbol;
    double baseValue = 0; // net of the fee or coupon

    virtual ~CurrencyExtra() = default;

    // None for null; throws JsonFormatError for a value that is neither a map
    // nor null, or a code that is not a text.
    static std::optional<CurrencyExtra> fromJson(const Json &map);
    Json toJson() const override;
    static CurrencyExtra copy(const CurrencyExtra &extra) { return extra; }
    QString toString() const;

    bool operator==(const CurrencyExtra &o) const;
};
