#pragma once

#include "bean/filter/base_filter.h"

// Amount bounds; -1 means no bound on that side.
class MoneyFilter : public BaseFilter<QString> {
public:
    double min = -1;
    double max = -1;

    MoneyFilter() = default;
    MoneyFilter(double min, double max)
        : min(min)
        , max(max)
    {
    }

    void clear()
    {
        min = -1;
        max = -1;
    }

    QString getKey() const override { return QStringLiteral("moneyrange"); }
    // "-1.0,-1.0" when unset.
    QString getValue() const override;
};
