/*
 * Binds route names to builders that unpack an argument map and return a route around a new page.
 * A key absent from the map is read as 0 or an empty value, so the names must match those used by
 * the code that pushes. The refund builder asks RefundSubmitState first and, on refusal, returns a
 * short-lived overlay in place of the page.
 */
#include "ui/batch/bill_batch_routes.h"

#include "core/functions.h"
#include "ui/baoxiao/bx_manage_page.h"
#include "ui/batch/bill_batch_delete_page.h"
#include "ui/batch/bill_batch_modify_page.h"
#include "ui/batch/bill_batch_route_observer.h"
#include "ui/common/discard_guard.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/refund/refund_submit_page.h"
#include "ui/v2/components/route_helpers.h"

#include <QPointer>
#include <QTimer>

namespace bill_batch_routes {
// A route that closes itself at once: what a refused opening leaves on the
// stack for a moment (a builder always gives a route).
Route *refused(const QString &name, const QString &message)
{
    toast(message);
    auto *w = new QWidget();
    QPointer<QWidget> held = w;
    // The zero delay puts off the closing until control is back in the event loop; at this point
    // the route has not even been made. Tying the timer to the widget cancels it if the widget
    // goes first.
    QTimer::singleShot(0, w, [held] {
        if (held)
            closeRouteOf(held);
    });
    OverlayOptions o;
    o.routeName = name;
    return makeOverlayRoute(OverlayKind::Loading, w, o);
}
} // namespace bill_batch_routes

void registerBillBatchRoutes()
{
    NamedRoutes::define(Routes::kBatchModify, [](const QVariantMap &args) {
        auto *page = new BillBatchModifyPage(args.value(QStringLiteral("selectedCount")).toInt(),
            args.value(QStringLiteral("bills")).value<QList<Bill>>());
        return pageRoute(Routes::kBatchModify, page);
    });
    NamedRoutes::define(Routes::kBillBatchDelete, [](const QVariantMap &args) {
        // Pushed without a name of its own, so the selection ends as it opens.
        return pageRoute(
            QString(), new BillBatchDeletePage(args.value(QStringLiteral("bills")).value<QList<Bill>>()));
    });
    NamedRoutes::define(Routes::kBxManage,
        [](const QVariantMap &) { return pageRoute(Routes::kBxManage, new BxManagePage()); });
    NamedRoutes::define(Routes::kRefundSubmit, [](const QVariantMap &args) {
        // The edit key wins if both are given. An edited refund goes in as the second argument
        // with no source bill, a new one passes its source as the first.
        if (args.contains(QStringLiteral("editRefund"))) {
            const Bill refund = args.value(QStringLiteral("editRefund")).value<Bill>();
            if (const auto refusal = RefundSubmitState::refuseEditRefund(refund))
                return bill_batch_routes::refused(Routes::kRefundSubmit, *refusal);
            auto *page = new RefundSubmitPage(std::nullopt, refund);
            return DiscardGuard::install(pageRoute(Routes::kRefundSubmit, page), page);
        }
        const Bill source = args.value(QStringLiteral("newRefund")).value<Bill>();
        if (const auto refusal = RefundSubmitState::refuseNewRefund(source))
            return bill_batch_routes::refused(Routes::kRefundSubmit, *refusal);
        auto *page = new RefundSubmitPage(source, std::nullopt);
        return DiscardGuard::install(pageRoute(Routes::kRefundSubmit, page), page);
    });
}
