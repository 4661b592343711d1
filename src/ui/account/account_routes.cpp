#include "ui/account/account_routes.h"

#include "responsive/responsive.h"
#include "ui/account/account_info_page.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/login_record_manage_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

void registerAccountRoutes()
{
    const QString info = QString::fromLatin1(AccountInfoPage::kRouteName);
    NamedRoutes::define(info, [info](const QVariantMap &) { return pageRoute(info, new AccountInfoPage()); });
    const QString risks = QString::fromLatin1(DeleteAccoutnStep1::kRouteName);
    NamedRoutes::define(
        risks, [risks](const QVariantMap &) { return pageRoute(risks, new DeleteAccoutnStep1()); });
    const QString byPwd = QString::fromLatin1(DeleteAccountByPwd::kRouteName);
    NamedRoutes::define(
        byPwd, [byPwd](const QVariantMap &) { return pageRoute(byPwd, new DeleteAccountByPwd()); });
    const QString byAuth = QString::fromLatin1(DeleteAccountByAuth::kRouteName);
    NamedRoutes::define(
        byAuth, [byAuth](const QVariantMap &) { return pageRoute(byAuth, new DeleteAccountByAuth()); });
    // A dialog on tablet and desktop widths, a page on narrow ones.
    const QString devices = QString::fromLatin1(LoginRecordManagePage::kRouteName);
    NamedRoutes::define(devices, [devices](const QVariantMap &) {
        auto *page = new LoginRecordManagePage();
        Navigator *nav = Navigator::main();
        const QSizeF window = nav ? QSizeF(nav->size()) : QSizeF();
        if (nav && !Responsive::isMobile(window)) {
            OverlayOptions o;
            o.routeName = devices;
            page->setFixedSize(440, int(std::min(640.0, window.height() * 0.85)));
            return makeOverlayRoute(OverlayKind::Dialog, page, o);
        }
        return pageRoute(devices, page);
    });
}
