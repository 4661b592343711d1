/*
 * Registers a factory for each account route name, which other pages then push by that name, so
 * this has to run before the first such push. The factories ignore their arguments and build a new
 * page per call. The device list alone looks at the main window to choose between a dialog and a
 * page.
 */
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
    NamedRoutes::define(Routes::kAccountInfo,
        [](const QVariantMap &) { return pageRoute(Routes::kAccountInfo, new AccountInfoPage()); });
    NamedRoutes::define(Routes::kDeleteAccountStep1,
        [](const QVariantMap &) { return pageRoute(Routes::kDeleteAccountStep1, new DeleteAccoutnStep1()); });
    NamedRoutes::define(Routes::kDeleteAccountByPwd,
        [](const QVariantMap &) { return pageRoute(Routes::kDeleteAccountByPwd, new DeleteAccountByPwd()); });
    NamedRoutes::define(Routes::kDeleteAccountByAuth, [](const QVariantMap &) {
        return pageRoute(Routes::kDeleteAccountByAuth, new DeleteAccountByAuth());
    });
    // A dialog on tablet and desktop widths, a page on narrow ones.
    NamedRoutes::define(Routes::kLoginRecordManage, [](const QVariantMap &) {
        auto *page = new LoginRecordManagePage();
        Navigator *nav = Navigator::main();
        const QSizeF window = nav ? QSizeF(nav->size()) : QSizeF();
        // Without a main navigator there is no size to judge by, so the plain page is used.
        if (nav && !Responsive::isMobile(window)) {
            OverlayOptions o;
            o.routeName = Routes::kLoginRecordManage;
            // Height is 85% of the window but at most 640: a 600 high window gives 510, a 1000
            // high one 640.
            page->setFixedSize(440, int(std::min(640.0, window.height() * 0.85)));
            return makeOverlayRoute(OverlayKind::Dialog, page, o);
        }
        return pageRoute(Routes::kLoginRecordManage, page);
    });
}
