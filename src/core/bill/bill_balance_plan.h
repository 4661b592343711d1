#pragma once

#include "database/bill_entry_dao.h"

#include <optional>

// What a save from the entry page does to the balances: the stored bill's
// effect minus the effect of the bill as it was before the edit, per
// account. An unchanged bill changes nothing; a changed one moves each
// account by the difference only.
class BillBalancePlan {
public:
    // `before`: the edited bill as it was stored (edit mode only).
    // `newRepayment`: a repayment saved as a new bill moves the card's last
    // repayment time.
    static void fill(BillSaveRequest &request, const std::optional<Bill> &before, bool newRepayment);

    static bool isTransferType(int type) { return type == Bill::Transfer || type == Bill::CreditRepay; }
};
