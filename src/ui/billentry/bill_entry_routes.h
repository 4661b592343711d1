#pragma once

#include "core/bill/submit_bill_presenter.h"

#include <QVariantMap>

#include <functional>

// "onSuccess": runs with the bill once it was saved.
using BillSavedCallback = std::function<void(const Bill &)>;
Q_DECLARE_METATYPE(BillSavedCallback)

// The route of the bill entry page, defined once at start-up:
// "SubmitBillPage" with args "editBill" (a Bill: edit, or with "isCopy"
// true a copy, or with "fromAuto" true an automatic bill), "billTime" (Unix
// seconds), "initType", "initAssetId", "transferInAssetId" and
// "initImagePaths", "onSuccess" (a BillSavedCallback). An entry page already open is closed first.
void registerBillEntryRoutes();

// The opening arguments the route's args stand for.
SubmitBillArgs submitBillArgsOf(const QVariantMap &args);
