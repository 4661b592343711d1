#include "ui/billpreview/bill_handler.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/bill_delete_operation.h"
#include "core/bill/bill_handler_rules.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/dovane_dialog.h"
#include "utils/logger/logger.h"

#include <QPointer>

#include <memory>

bool BillHandler::onEditBill(QWidget *context, const Bill &bill)
{
    (void)context;
    if (const auto refusal = BillHandlerRules::beforeEdit(bill)) {
        toast(*refusal);
        return false;
    }
    switch (BillHandlerRules::editorFor(bill.type)) {
    case BillHandlerRules::Editor::SubmitBill:
        NamedRoutes::push(Routes::kSubmitBill,
            { { QStringLiteral("editBill"), QVariant::fromValue(bill) },
                { QStringLiteral("isCopy"), false } },
            context);
        break;
    case BillHandlerRules::Editor::AppendDebt:
        NamedRoutes::push(
            Routes::kAppendDebt, { { QStringLiteral("bill"), QVariant::fromValue(bill) } }, context);
        break;
    case BillHandlerRules::Editor::EditRefund:
        NamedRoutes::push(
            Routes::kRefundSubmit, { { QStringLiteral("editRefund"), QVariant::fromValue(bill) } }, context);
        break;
    case BillHandlerRules::Editor::None:
        break;
    }
    return true;
}

void BillHandler::onDeleteBill(QWidget *context, const Bill &bill, std::function<void()> callback)
{
    if (const auto refusal = BillHandlerRules::beforeDelete(bill)) {
        toast(*refusal);
        return;
    }
    QPointer<QWidget> ctx = context;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.confirmText = S::common_confirm();
    o.onConfirm = [ctx, bill, callback] {
        fireAndForget(
            [](QPointer<QWidget> c, Bill b) -> QCoro::Task<> { co_await deleteBill(c.data(), std::move(b)); }(
                                                ctx, bill),
            "bill delete");
        if (callback)
            callback();
    };
    auto *dialog = DVDialogV2::text(BillHandlerRules::deleteMessage(bill), S::common_tips(), std::move(o));
    fireAndForget(
        [](QPointer<QWidget> c, DVDialogV2 *d) -> QCoro::Task<> {
            if (!c) {
                delete d;
                co_return;
            }
            co_await DVDialogV2::show(c.data(), d, QStringLiteral("bill_delete_dialog"));
        }(ctx, dialog),
        "bill delete dialog");
}

QCoro::Task<bool> BillHandler::deleteBill(QWidget *context, Bill bill)
{
    // The loading overlay lives on the navigator, which outlives the sheet
    // that started the deletion.
    QPointer<Navigator> nav = context ? Navigator::of(context) : Navigator::main();
    auto open = std::make_shared<bool>(true);
    QPointer<Route> loading = nav ? showLoadingDialog(nav, [open] { *open = false; }) : nullptr;
    const auto result = co_await BillDeleteOperation::deleteBill(std::move(bill));
    if (*open && loading && nav)
        nav->removeRoute(loading);
    if (!result.ok()) {
        // Nothing of the deletion stays (one transaction): say so.
        logw(QStringLiteral("删除账单失败 ") + result.failure().message);
        toastError(S::common_error_failed());
        co_return false;
    }
    co_return true;
}
