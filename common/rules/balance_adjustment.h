#pragma once

#include <optional>

// The bill that records a balance adjustment. It is no income or expense of
// the person's, so it is left out of income and expense unless they marked
// it otherwise; the device and the server start from the same marks.
namespace BalanceAdjustment {
// Bit 1 of a bill's flag: left out of income and expense.
inline constexpr int kDefaultFlags = 1;

// The marks the adjustment page starts with: the ones remembered from the
// last adjustment while the person can see and change them (an income drops
// them when they left it out of budgets, which only expenses are in), the
// default while they cannot.
inline int startFlags(std::optional<int> remembered, bool marksShown, int billType)
{
    if (!marksShown || !remembered)
        return kDefaultFlags;
    return billType == 1 && (*remembered & 2) ? 0 : *remembered;
}
} // namespace BalanceAdjustment
