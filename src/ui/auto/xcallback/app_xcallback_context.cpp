/*
 * Turns each request from a link into a route push with named arguments, or hands the link to the
 * opener and returns its answer.
 */
#include "ui/auto/xcallback/app_xcallback_context.h"

#include "ui/auto/auto_routes.h"
#include "ui/billentry/bill_entry_routes.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"

void AppXCallbackContext::openAddBill(
    Bill bill, std::optional<QStringList> images, std::function<void(const Bill &)> onSaved)
{
    QVariantMap args { { QStringLiteral("editBill"), QVariant::fromValue(bill) },
        { QStringLiteral("fromAuto"), true },
        { QStringLiteral("onSuccess"), QVariant::fromValue(BillSavedCallback(std::move(onSaved))) } };
    // The key is present only when a list came with the link.
    if (images)
        args.insert(QStringLiteral("initImagePaths"), *images);
    NamedRoutes::push(Routes::kSubmitBill, args);
}

void AppXCallbackContext::openAutoRecordSettings()
{
    NamedRoutes::push(Routes::kAutoRecordSettings);
}

QCoro::Task<bool> AppXCallbackContext::openGoto(QString link)
{
    // The task is a local moved into co_await, leaving no temporary task in that expression.
    auto open = AppGotoActions::open(link);
    co_return co_await std::move(open);
}
