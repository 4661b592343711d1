#pragma once

#include "common/records/installment.h"
#include "core/network/api/installment_api.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>

// The server operations of the instalment pages, as writes that outlive the
// page: the local table changes only after a 200 reply and from what the
// server answered; the events go out after the local write.
namespace InstallmentWrites {
// A new plan. The reply's plan is stored, and the bills the server made
// for periods already due ("asset.refresh_force", then
// "bill.main_refresh_local"); "install_refresh_loc" comes last.
QCoro::Task<Result<InstallmentSubmitBean>> submit(Installment plan);
// Whether the plan and its interest count into the card's debt; only
// those two fields of the row change. "install_refresh_loc" after.
QCoro::Task<Result<std::optional<Installment>>> config(Installment plan, bool inCount, bool feeInCount);
// Pays the rest of a running plan at once: the changed plan and the bills
// are stored; "install_refresh_loc", then "install_refresh_details" with
// the plan.
QCoro::Task<Result<InstallmentSubmitBean>> prepay(Json request);
// Removes the plan; its bills stay as ordinary bills.
QCoro::Task<Done> remove(qint64 planId);
} // namespace InstallmentWrites
