#include "ui/login/login_routes.h"

#include "ui/login/login_page_v2.h"
#include "ui/login/register_info_page.h"
#include "ui/login/register_verify_page_v2.h"
#include "ui/login/set_pwd_page.h"
#include "ui/login/welcome_page_v2.h"
#include "ui/navigator/named_routes.h"

void registerLoginRoutes()
{
    const QString login = QString::fromLatin1(LoginPageV2::kRouteName);
    const auto loginPage = [login](const QVariantMap &) { return pageRoute(login, new LoginPageV2()); };
    NamedRoutes::define(login, loginPage);
    // The wide home's sign-in card asks for it by its older name.
    NamedRoutes::define(QStringLiteral("LoginPage"), loginPage);
    const QString verify = QString::fromLatin1(RegisterVerifyPageV2::kRouteName);
    NamedRoutes::define(verify, [verify](const QVariantMap &args) {
        std::optional<QString> account;
        if (args.contains(QStringLiteral("account")))
            account = args.value(QStringLiteral("account")).toString();
        return pageRoute(
            verify, new RegisterVerifyPageV2(args.value(QStringLiteral("mode")).toInt(), account));
    });
    const QString info = QString::fromLatin1(RegisterInfoPage::kRouteName);
    NamedRoutes::define(info, [info](const QVariantMap &args) {
        return pageRoute(info,
            new RegisterInfoPage(args.value(QStringLiteral("account")).toString(),
                args.value(QStringLiteral("code")).toString()));
    });
    const QString setPwd = QString::fromLatin1(SetPwdPage::kRouteName);
    NamedRoutes::define(setPwd, [setPwd](const QVariantMap &args) {
        return pageRoute(setPwd,
            new SetPwdPage(args.value(QStringLiteral("mode")).toInt(),
                args.value(QStringLiteral("account")).toString(),
                args.value(QStringLiteral("code")).toString()));
    });
    const QString welcome = QString::fromLatin1(WelcomePageV2::kRouteName);
    NamedRoutes::define(
        welcome, [welcome](const QVariantMap &) { return pageRoute(welcome, new WelcomePageV2()); });
}
