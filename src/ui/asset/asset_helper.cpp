/*
 * Opens the detail or edit page that fits an account's type and runs the deletion of an account as
 * a chain of questions. deleteAsset() starts showDeleteConfirmDialog() without waiting for it;
 * that coroutine asks for consent, then for a code, then runs a check for accounts other than
 * loans. A refusal, a failure or the loss of the context widget before the deletion ends the chain
 * with false.
 */
#include "ui/asset/asset_helper.h"

#include "core/asset/asset_form.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/asset/debtloan/submit_loan_page.h"
#include "ui/asset/submit/submit_asset_common_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"

#include <QPointer>

#include <memory>

void AssetHelper::gotoDetails(QWidget *context, const Asset &account)
{
    if (account.type == Asset::typeCredit || account.isCommon() || account.type == Asset::typeDebtLoan
        || account.type == 6) {
        NamedRoutes::push(Routes::kAssetDetail,
            { { QStringLiteral("id"), QString::number(account.assetId) },
                { QStringLiteral("asset"), QVariant::fromValue(account) } },
            context);
        return;
    }
    toast(S::not_support());
}

// Types outside these two branches open nothing, and no message is shown.
void AssetHelper::gotoEdit(QWidget *context, const Asset &account)
{
    if (account.isCommon() || account.type == Asset::typeCredit)
        SubmitAssetCommonWidget::show(context, std::nullopt, std::nullopt, account);
    else if (account.type == Asset::typeDebtLoan)
        SubmitLoanPage::show(context, account.stype, account);
}

void AssetHelper::deleteAsset(QWidget *context, const Asset &account, std::function<void()> successCallback)
{
    // The callback runs after a successful deletion even if context is gone by then, so it must
    // guard whatever it captures.
    fireAndForget(
        [](QPointer<QWidget> ctx, Asset a, std::function<void()> done) -> QCoro::Task<> {
            const bool deleted = co_await showDeleteConfirmDialog(ctx.data(), std::move(a));
            if (deleted && done)
                done();
        }(context, account, std::move(successCallback)),
        "asset delete");
}

QString AssetHelper::deleteMessage(const Asset &account)
{
    QString msg = S::asset_delete_msg();
    if (account.type == Asset::typeDebtLoan)
        msg += QStringLiteral("\n\n") + S::loan_asset_delete_addition_msg();
    return msg;
}

namespace {
QCoro::Task<bool> askDanger(QWidget *context, QString message, QString title, QString routeName)
{
    // Shared with the dialog's callback, so the flag stays valid whichever of the two ends first.
    // Cancelling leaves it false.
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.confirmText = S::asset_delete_confirm();
    o.onConfirm = [confirmed] { *confirmed = true; };
    co_await DVDialogV2::show(context, DVDialogV2::text(message, title, o), routeName);
    co_return *confirmed;
}

QCoro::Task<bool> askConfirmCode(QWidget *context)
{
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2 *dialog = showConfirmCodeDialogV2(context, [confirmed] { *confirmed = true; });
    // The dialog's route answers however the dialog went; its own destroyed
    // signal would be queued to it and lost with it.
    if (Route *route = routeOf(dialog))
        co_await route->result();
    co_return *confirmed;
}
} // namespace

QCoro::Task<bool> AssetHelper::showDeleteConfirmDialog(QWidget *context, Asset account)
{
    QPointer<QWidget> ctx = context;
    if (!co_await askDanger(
            context, deleteMessage(account), S::asset_delete_title2(), QStringLiteral("asset_delete_dialog")))
        co_return false;
    // The raw context pointer may dangle after a wait, so from here on ctx is tested and used
    // instead.
    if (!ctx || !co_await askConfirmCode(ctx.data()))
        co_return false;
    if (!ctx)
        co_return false;
    auto presenter = std::make_unique<AssetDeletePresenter>();
    // Loans skip the check; for other types a failed check stops the flow before the deletion. An
    // installcount of 2 with a repeatcount of 0 brings up one more danger dialog, while two zeros
    // go straight on.
    if (account.type != Asset::typeDebtLoan) {
        const Result<AssetDeleteCheck> check = co_await presenter->check(account.assetId);
        if (!ctx || !check)
            co_return false;
        if (check.value().installcount > 0 || check.value().repeatcount > 0) {
            if (!co_await askDanger(ctx.data(), AssetDeletePresenter::checkMessage(check.value()),
                    S::asset_delete_check_title(), QStringLiteral("asset_delete_check_dialog")))
                co_return false;
        }
    }
    // ctx is not tested after this wait: the outcome of the deletion is returned even if the
    // widget has gone meanwhile.
    const Done done = co_await presenter->deleteAccount(account);
    co_return bool(done);
}
