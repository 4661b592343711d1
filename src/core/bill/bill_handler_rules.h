#pragma once

#include "common/records/bill.h"
#include "core/bill/submit_bill_presenter.h"

#include <QString>

#include <optional>

// What the edit and delete entry points of every bill screen decide before
// anything opens: whether the action is allowed (a refusal is the toast to
// show), which editor a bill type goes to, and the delete confirmation.
class BillHandlerRules {
public:
    enum class Editor { None, SubmitBill, AppendDebt, EditRefund };

    // The first rule that refuses; none when the edit may go ahead.
    static std::optional<QString> beforeEdit(const Bill &bill);
    static Editor editorFor(int type);
    static std::optional<QString> beforeDelete(const Bill &bill);
    static QString deleteMessage(const Bill &bill);

    // How the entry page opens for an edit or a copy of a stored bill.
    static SubmitBillArgs editArgs(const Bill &bill);
    static SubmitBillArgs copyArgs(const Bill &bill);

    // The fixed text of an old single-record reimbursed bill (shown in every language).
    static QString oldBaoxiaoRefusal();
};
