#include "ui/cycle/cycle_routes.h"

#include "core/json/json.h"
#include "ui/common/discard_guard.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/prepay/installment_prepay_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "ui/navigator/named_routes.h"

void registerCycleRoutes()
{
    const QString tab = QString::fromLatin1(RepeatTaskTabPage::kRouteName);
    NamedRoutes::define(tab, [tab](const QVariantMap &args) {
        return pageRoute(tab, new RepeatTaskTabPage(args.value(QStringLiteral("tab"), 0).toInt()));
    });
    const QString submit = QString::fromLatin1(RepeatTaskSubmitPage::kRouteName);
    NamedRoutes::define(submit, [submit](const QVariantMap &args) {
        std::optional<RepeatTask> task;
        if (args.contains(QStringLiteral("task")))
            task = args.value(QStringLiteral("task")).value<RepeatTask>();
        auto *page = new RepeatTaskSubmitPage(task);
        return DiscardGuard::install(pageRoute(submit, page), page);
    });
    const QString detail = QString::fromLatin1(RepeatTaskDetailPage::kRouteName);
    NamedRoutes::define(detail, [detail](const QVariantMap &args) {
        return pageRoute(
            detail, new RepeatTaskDetailPage(args.value(QStringLiteral("task")).value<RepeatTask>()));
    });
    const QString installments = QString::fromLatin1(InstallmentListPage::kRouteName);
    NamedRoutes::define(installments, [installments](const QVariantMap &args) {
        return pageRoute(
            installments, new InstallmentListPage(args.value(QStringLiteral("active"), true).toBool()));
    });
    const QString installmentSubmit = QString::fromLatin1(InstallmentSubmitPage::kRouteName);
    NamedRoutes::define(installmentSubmit, [installmentSubmit](const QVariantMap &) {
        auto *page = new InstallmentSubmitPage();
        return DiscardGuard::install(pageRoute(installmentSubmit, page), page);
    });
    const QString installmentDetail = QString::fromLatin1(InstallmentDetailPage::kRouteName);
    NamedRoutes::define(installmentDetail, [installmentDetail](const QVariantMap &args) {
        return pageRoute(installmentDetail,
            new InstallmentDetailPage(args.value(QStringLiteral("plan")).value<Installment>()));
    });
    const QString prepay = QString::fromLatin1(InstallmentPrePaySubmitPage::kRouteName);
    NamedRoutes::define(prepay, [prepay](const QVariantMap &args) {
        return pageRoute(
            prepay, new InstallmentPrePaySubmitPage(args.value(QStringLiteral("plan")).value<Installment>()));
    });
    const QString preview = QString::fromLatin1(InstallmentPrePayPreviewPage::kRouteName);
    NamedRoutes::define(preview, [preview](const QVariantMap &args) {
        const Json request
            = Json::parse(args.value(QStringLiteral("request")).toString().toStdString(), nullptr, false);
        return pageRoute(preview,
            new InstallmentPrePayPreviewPage(args.value(QStringLiteral("bills")).value<QList<Bill>>(),
                request.is_object() ? request : Json::object()));
    });
}
