// Runs the application's start-up without its window, in a process of its
// own so it meets the environment's locale as the application does, and
// prints what it left behind as one JSON object on stdout.
//   startup_probe [--choose TAG] [--post MODULE/ACTION]
// --choose picks an interface language the way the language page does;
// --post sends one request through the request layer after start-up.

#include "common/json/json.h"
#include "common/json/json_field.h"
#include "core/async/fire_and_forget.h"
#include "core/kv/kv.h"
#include "core/l10n/language_manager.h"
#include "core/l10n/message_registry.h"
#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/startup/service_wiring.h"
#include "core/startup/shipped_startup.h"
#include "generated/l10n/s/app.h"
#include "generated/l10n/s/network.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {
struct Options {
    QString choose;
    QString post;
};

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--choose"))
            o.choose = args[++i];
        else if (args[i] == QLatin1String("--post"))
            o.post = args[++i];
    }
    return o;
}

Json textsAndNumbers()
{
    Json out;
    out["catalogue"] = toStd(MessageRegistry::instance().currentLocaleName());
    out["app_name"] = toStd(S::app_name());
    out["sample_text"] = toStd(S::network_error_common());
    out["decimal_sep"] = toStd(DVMoneyFormatter::decimalSeparator().value_or(QStringLiteral("unset")));
    out["group_sep"] = toStd(DVMoneyFormatter::groupSeparator().value_or(QStringLiteral("unset")));
    out["shown"] = toStd(formatMoney(1234.5, -1, QString(), 2, false, true));
    out["typed"] = DVMoneyFormatter::string2Double(QStringLiteral("1,234.56"), -1.0);
    out["from_server"] = parseAsDouble(Json("12.5"), -1.0);
    // The C library's numeric locale, so a caller can tell the environment took.
    out["c_decimal_point"] = std::string(std::localeconv()->decimal_point);
    return out;
}

Json deviceFacts()
{
    const DeviceInfoCompat &d = DeviceInfoCompat::instance();
    return Json { { "deviceId", toStd(d.deviceId) }, { "deviceBrand", toStd(d.deviceBrand) },
        { "deviceModel", toStd(d.deviceModel) }, { "osVersion", toStd(d.osVersion) },
        { "packageName", toStd(d.packageInfo.packageName) }, { "version", toStd(d.packageInfo.version) },
        { "buildNumber", toStd(d.packageInfo.buildNumber) } };
}

QCoro::Task<> probe(Options options)
{
    Json out;
    const StartupReport report
        = co_await ShippedStartup::run(ServiceWiring::install, ShippedStartup::initHooks());
    out["failed"] = Json::array();
    for (const QString &step : report.failed)
        out["failed"].push_back(toStd(step));
    if (!options.choose.isEmpty()) {
        const std::optional<QString> refused
            = LanguageManager::chooseLanguage(AppLocale::fromTag(options.choose));
        out["refused"] = refused ? Json(toStd(*refused)) : Json(nullptr);
    }
    out.update(textsAndNumbers());
    out["device"] = deviceFacts();
    if (!options.post.isEmpty()) {
        const QStringList path = options.post.split(QLatin1Char('/'));
        out["sent_from_ms"] = QDateTime::currentMSecsSinceEpoch();
        const auto result = co_await CommonRequest(path.value(0), path.value(1)).post(EmptyParser());
        out["sent_until_ms"] = QDateTime::currentMSecsSinceEpoch();
        out["ec"] = result.ec.value_or(-1);
    }
    KV::flush();
    std::fputs(out.dump().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    QCoreApplication::quit();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dovane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Dovane"));
    const Options options = parse(QCoreApplication::arguments());
    QTimer::singleShot(0, [options] { fireAndForget(probe(options), "start-up probe"); });
    return app.exec();
}
