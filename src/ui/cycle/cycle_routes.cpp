#include "ui/cycle/cycle_routes.h"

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
        return pageRoute(submit, new RepeatTaskSubmitPage(task));
    });
    const QString detail = QString::fromLatin1(RepeatTaskDetailPage::kRouteName);
    NamedRoutes::define(detail, [detail](const QVariantMap &args) {
        return pageRoute(
            detail, new RepeatTaskDetailPage(args.value(QStringLiteral("task")).value<RepeatTask>()));
    });
}
