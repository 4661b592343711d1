#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <optional>

// One entry of the currency list, priced against the base currency.
class Currency : public IBean {
public:
    QString symbol; // the code, e.g. "CNY"
    QString name;
    QString sign;
    int iscommon = 0; // 1 common, -1 not
    int type = 0;
    double baseprice = 0; // one unit in the base currency
    std::optional<qint64> pricetime;
    std::optional<QString> logo;

    // None for a missing or empty map; throws for values of the wrong kind.
    static std::optional<Currency> fromJson(const Json &map);
    Json toJson() const override;

    void setSelected(bool selected) { iscommon = selected ? 1 : -1; }
    QString toString() const { return dumpJsonText(toJson()); }
};
