#pragma once

#include "common/records/bill.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

// The two entry points through which every bill screen edits or deletes one
// stored bill. Refusals are toasts; nothing changes.
class BillHandler {
public:
    // True when the edit was allowed (the editor of the bill's type opens,
    // or nothing does for a type without one).
    static bool onEditBill(QWidget *context, const Bill &bill);
    // Asks for confirmation; on confirm starts the deletion and, without
    // waiting for it, calls `callback`.
    static void onDeleteBill(QWidget *context, const Bill &bill, std::function<void()> callback = {});
    // The deletion with its loading overlay: all of it or nothing, with a
    // message when it fails. True when the bill was deleted.
    static QCoro::Task<bool> deleteBill(QWidget *context, Bill bill);
};
