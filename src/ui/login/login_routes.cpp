#include "ui/login/login_routes.h"

#include "ui/login/login_page_v2.h"
#include "ui/login/register_info_page.h"
#include "ui/login/register_verify_page_v2.h"
#include "ui/login/set_pwd_page.h"
#include "ui/login/welcome_page_v2.h"
#include "ui/navigator/named_routes.h"

void registerLoginRoutes()
{
    NamedRoutes::define(
        Routes::kLoginV2, [](const QVariantMap &) { return pageRoute(Routes::kLoginV2, new LoginPageV2()); });
    NamedRoutes::define(Routes::kRegisterVerifyV2, [](const QVariantMap &args) {
        std::optional<QString> account;
        if (args.contains(QStringLiteral("account")))
            account = args.value(QStringLiteral("account")).toString();
        return pageRoute(Routes::kRegisterVerifyV2,
            new RegisterVerifyPageV2(args.value(QStringLiteral("mode")).toInt(), account));
    });
    NamedRoutes::define(Routes::kRegisterInfo, [](const QVariantMap &args) {
        return pageRoute(Routes::kRegisterInfo,
            new RegisterInfoPage(args.value(QStringLiteral("account")).toString(),
                args.value(QStringLiteral("code")).toString()));
    });
    NamedRoutes::define(Routes::kSetPwd, [](const QVariantMap &args) {
        return pageRoute(Routes::kSetPwd,
            new SetPwdPage(args.value(QStringLiteral("mode")).toInt(),
                args.value(QStringLiteral("account")).toString(),
                args.value(QStringLiteral("code")).toString()));
    });
    NamedRoutes::define(Routes::kWelcomeV2,
        [](const QVariantMap &) { return pageRoute(Routes::kWelcomeV2, new WelcomePageV2()); });
}
