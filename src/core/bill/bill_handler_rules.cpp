/*
 * Decides from a bill's owner, type and reimbursement state whether it may be edited or deleted,
 * and with which editor or message. The checks return the refusal text, or nothing when the action
 * may proceed.
 */
#include "core/bill/bill_handler_rules.h"

#include "generated/l10n/s.h"

std::optional<QString> BillHandlerRules::beforeEdit(const Bill &bill)
{
    // Ownership is tested first, so another user's bill gets that message whatever its type or
    // state.
    if (Bill::isOtherUserBill(&bill))
        return S::error_can_not_option_other_bill();
    if (bill.type == Bill::BaoxiaoRecord)
        return S::error_can_not_delete_ed_baoxiao();
    if (bill.hasBaoxiaoedOld())
        return oldBaoxiaoRefusal();
    // Debt receipts, debt repayments and interest are refused here, and editorFor likewise gives
    // None for them.
    switch (bill.type) {
    case Bill::DebtReceive:
    case Bill::DebtRepay:
    case Bill::InterestExpense:
    case Bill::InterestIncome:
        return S::zhaiwu_can_not_edit();
    default:
        return std::nullopt;
    }
}

BillHandlerRules::Editor BillHandlerRules::editorFor(int type)
{
    switch (type) {
    case Bill::Spend:
    case Bill::Income:
    case Bill::Transfer:
    case Bill::CreditRepay:
    case Bill::Baoxiao:
        return Editor::SubmitBill;
    case Bill::DebtBorrow:
    case Bill::DebtLend:
        return Editor::AppendDebt;
    case Bill::Refund:
        return Editor::EditRefund;
    default:
        return Editor::None;
    }
}

std::optional<QString> BillHandlerRules::beforeDelete(const Bill &bill)
{
    if (Bill::isOtherUserBill(&bill))
        return S::error_can_not_option_other_bill();
    return std::nullopt;
}

QString BillHandlerRules::deleteMessage(const Bill &bill)
{
    const QString blank = QStringLiteral(" ");
    // Reimbursement is tested before refunds, so a bill with both gets only the reimbursement
    // message. Both messages share one prefix and differ in the suffix; the count is 0 without an
    // extra.
    if (bill.hasBaoxiaoedCompat()) {
        const int count = bill.extra ? bill.extra->getBaoxiaoEDCount() : 0;
        return S::delete_bill_msg_with_refund_prefix() + blank + QString::number(count) + blank
            + S::delete_bill_msg_with_baoxiao_suffix();
    }
    if (bill.hasRefunded()) {
        const int count = bill.extra ? bill.extra->getRefundCount() : 0;
        return S::delete_bill_msg_with_refund_prefix() + blank + QString::number(count) + blank
            + S::delete_bill_msg_with_refund_suffix();
    }
    return S::delete_bill_msg();
}

SubmitBillArgs BillHandlerRules::editArgs(const Bill &bill)
{
    SubmitBillArgs a;
    a.editBill = bill;
    return a;
}

SubmitBillArgs BillHandlerRules::copyArgs(const Bill &bill)
{
    SubmitBillArgs a;
    a.editBill = bill;
    // The stored bill travels in editBill for a copy too; this flag is what marks it as a copy.
    a.isCopy = true;
    return a;
}

QString BillHandlerRules::oldBaoxiaoRefusal()
{
    return QStringLiteral("已报销账单，暂时不支持修改");
}
