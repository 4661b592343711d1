/*
 * Binds four route names to builders, each of which makes a new page and wraps it in a route of
 * the same name. The settings and log list pages ignore their arguments, while the other two
 * unpack theirs from the variant map.
 */
#include "ui/auto/auto_routes.h"

#include "core/auto/auto_record_service.h"
#include "ui/auto/ai/shortcuts_ai_setting_page.h"
#include "ui/auto/shortcuts/auto_bill_log_detail_page.h"
#include "ui/auto/shortcuts/auto_bill_log_page.h"
#include "ui/auto/shortcuts/shortcuts_settings_page.h"
#include "ui/navigator/named_routes.h"

void registerAutoRoutes()
{
    NamedRoutes::define(Routes::kAutoRecordSettings, [](const QVariantMap &) {
        return pageRoute(Routes::kAutoRecordSettings, new ShortcutsSettingsPage());
    });
    NamedRoutes::define(Routes::kAutoBillLog,
        [](const QVariantMap &) { return pageRoute(Routes::kAutoBillLog, new AutoBillLogPage()); });
    NamedRoutes::define(Routes::kAutoBillLogDetail, [](const QVariantMap &args) {
        const Json log = parseJsonOrDiscarded(args.value(QStringLiteral("log")).toString());
        // A missing billId becomes 0. Log text that doesn't parse to an object, such as "[1]",
        // becomes {}, so the page is handed an object in either case.
        return pageRoute(Routes::kAutoBillLogDetail,
            new AutoBillLogDetailPage(
                args.value(QStringLiteral("billId")).toLongLong(), log.is_object() ? log : Json::object()));
    });
    NamedRoutes::define(Routes::kShortcutsAiSetting, [](const QVariantMap &args) {
        return pageRoute(Routes::kShortcutsAiSetting,
            new ShortcutsAiSettingPage(VeskUsageInfo::fromVariant(args.value(QStringLiteral("usage")))));
    });
}
