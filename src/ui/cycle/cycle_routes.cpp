/*
 * Binds each cycle route name to a factory that unpacks a loosely typed argument map and returns a
 * route around a new page. The three form pages, for a repeat task, an instalment and a
 * prepayment, are also wrapped by DiscardGuard, while the tab, detail and preview pages are not.
 * registerCycleRoutes has to run before one of these names is pushed.
 */
#include "ui/cycle/cycle_routes.h"

#include "common/json/json.h"
#include "ui/common/discard_guard.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/prepay/installment_prepay_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "ui/navigator/named_routes.h"

void registerCycleRoutes()
{
    NamedRoutes::define(Routes::kRepeatTaskTab, [](const QVariantMap &args) {
        return pageRoute(
            Routes::kRepeatTaskTab, new RepeatTaskTabPage(args.value(QStringLiteral("tab"), 0).toInt()));
    });
    NamedRoutes::define(Routes::kRepeatTaskSubmit, [](const QVariantMap &args) {
        // A missing "task" key leaves the optional empty, so the page can tell no task from a
        // default one. The detail route below makes no such distinction: value<RepeatTask>() gives
        // a default task when the key is absent.
        std::optional<RepeatTask> task;
        if (args.contains(QStringLiteral("task")))
            task = args.value(QStringLiteral("task")).value<RepeatTask>();
        auto *page = new RepeatTaskSubmitPage(task);
        return DiscardGuard::install(pageRoute(Routes::kRepeatTaskSubmit, page), page);
    });
    NamedRoutes::define(Routes::kRepeatTaskDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kRepeatTaskDetail,
            new RepeatTaskDetailPage(args.value(QStringLiteral("task")).value<RepeatTask>()));
    });
    NamedRoutes::define(Routes::kInstallmentSubmit, [](const QVariantMap &) {
        auto *page = new InstallmentSubmitPage();
        return DiscardGuard::install(pageRoute(Routes::kInstallmentSubmit, page), page);
    });
    NamedRoutes::define(Routes::kInstallmentDetail, [](const QVariantMap &args) {
        return pageRoute(Routes::kInstallmentDetail,
            new InstallmentDetailPage(args.value(QStringLiteral("plan")).value<Installment>()));
    });
    NamedRoutes::define(Routes::kInstallmentPrePaySubmit, [](const QVariantMap &args) {
        auto *page = new InstallmentPrePaySubmitPage(args.value(QStringLiteral("plan")).value<Installment>());
        return DiscardGuard::install(pageRoute(Routes::kInstallmentPrePaySubmit, page), page);
    });
    NamedRoutes::define(Routes::kInstallmentPrePayPreview, [](const QVariantMap &args) {
        // Exceptions are turned off for this parse, so malformed or empty text yields a discarded
        // value instead of throwing. That value is not an object, and neither is an array or a
        // number, so the page receives an empty object in all these cases.
        const Json request
            = Json::parse(args.value(QStringLiteral("request")).toString().toStdString(), nullptr, false);
        return pageRoute(Routes::kInstallmentPrePayPreview,
            new InstallmentPrePayPreviewPage(args.value(QStringLiteral("bills")).value<QList<Bill>>(),
                request.is_object() ? request : Json::object()));
    });
}
