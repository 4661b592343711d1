#pragma once

#include "bean/billlist/stat_set.h"

#include <QString>
#include <functional>
#include <optional>

// The header row of a grouped bill list with the totals of its bills.
class AbsBillGroup {
public:
    explicit AbsBillGroup(std::optional<QString> currency = std::nullopt)
        : currency(std::move(currency))
    {
    }
    virtual ~AbsBillGroup() = default;
    AbsBillGroup(const AbsBillGroup &) = delete;
    AbsBillGroup &operator=(const AbsBillGroup &) = delete;

    std::optional<QString> currency; // none: the base currency
    std::optional<QString> collapseKey; // cache of buildCollapseKey
    StatSet statSet;
    // The group's figures are still being read: its header shows none.
    bool figuresPending = false;

    virtual QString getTitle() = 0;
    virtual QString buildCollapseKey() const = 0;
    // The totals line of the header.
    virtual QString getTotal();

    const QString &getCollapseKey();
    double getTotalIncome() const { return statSet.totalIncome(); }
    double getTotalSpend() const { return statSet.totalSpend(); }

    // The sign written before group totals: the base currency's sign when
    // several currencies are in use, else empty.
    static QString baseCurrencySign();
};
