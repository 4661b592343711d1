#pragma once

#include "bean/billlist/stat_set.h"

#include <QString>
#include <optional>

class Bill;

// One bill's amounts split into the parts of a StatSet, in one statistics
// currency, after refunds and flags.
class BillStatItem {
public:
    explicit BillStatItem(int type)
        : type(type)
    {
    }

    int type;
    StatSet statSet;

    static BillStatItem fromBill(
        const Bill &bill, const std::optional<QString> &convertCurrency = std::nullopt);
    // In budget mode the "not in budget" flag decides whether the bill
    // counts; otherwise the "not counted" flag does.
    static BillStatItem fromBill2(
        const Bill &bill, bool budgetMode, const std::optional<QString> &convertCurrency = std::nullopt);
};
