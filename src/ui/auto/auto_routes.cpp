#include "ui/auto/auto_routes.h"

#include "core/auto/auto_record_service.h"
#include "ui/auto/ai/shortcuts_ai_setting_page.h"
#include "ui/auto/shortcuts/auto_bill_log_detail_page.h"
#include "ui/auto/shortcuts/auto_bill_log_page.h"
#include "ui/auto/shortcuts/shortcuts_settings_page.h"
#include "ui/navigator/named_routes.h"

void registerAutoRoutes()
{
    const QString settings = QString::fromLatin1(AutoRoutes::kSettings);
    NamedRoutes::define(settings,
        [settings](const QVariantMap &) { return pageRoute(settings, new ShortcutsSettingsPage()); });
    const QString logs = QString::fromLatin1(AutoRoutes::kLogs);
    NamedRoutes::define(logs, [logs](const QVariantMap &) { return pageRoute(logs, new AutoBillLogPage()); });
    const QString detail = QString::fromLatin1(AutoRoutes::kLogDetail);
    NamedRoutes::define(detail, [detail](const QVariantMap &args) {
        const Json log = parseJsonOrDiscarded(args.value(QStringLiteral("log")).toString());
        return pageRoute(detail,
            new AutoBillLogDetailPage(
                args.value(QStringLiteral("billId")).toLongLong(), log.is_object() ? log : Json::object()));
    });
    const QString ai = QString::fromLatin1(AutoRoutes::kAiSettings);
    NamedRoutes::define(ai, [ai](const QVariantMap &args) {
        return pageRoute(
            ai, new ShortcutsAiSettingPage(VeskUsageInfo::fromVariant(args.value(QStringLiteral("usage")))));
    });
}
