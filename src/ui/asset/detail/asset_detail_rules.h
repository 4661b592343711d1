#pragma once

#include "bean/asset.h"
#include "bean/billlist/stat_set.h"
#include "common/records/bill.h"

#include <QList>
#include <QString>

// The in and out sums of one group of an account's bills.
struct InOutTotals {
    double inflow = 0;
    double outflow = 0;
};
InOutTotals inOutTotals(const StatSet &set);

// One entry of the breakdown pop-up: a labelled amount, or a divider.
struct InOutLine {
    QString label;
    double amount = 0;
    bool divider = false;
    bool operator==(const InOutLine &) const = default;
};
// The pop-up after its title: a divider, the inflow parts above 0, a divider
// when both sides have money, the outflow parts above 0.
QList<InOutLine> inOutBreakdown(const StatSet &set);

// Whether the bill moves money of the account (account, source or target).
bool billTouchesAsset(const Bill &bill, qint64 assetId);
// A rename or a change of the statement day or its in-cycle flag regroups the bills.
bool shouldReloadBillsForAsset(const Asset &before, const Asset &after);
