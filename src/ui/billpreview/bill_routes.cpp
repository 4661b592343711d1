/*
 * Sends a page name and its parameters to the app's link actions without waiting for the result,
 * unless a test opener is installed, which then takes the call instead.
 */
#include "ui/billpreview/bill_routes.h"

#include "core/async/fire_and_forget.h"
#include "ui/goto/app_goto_actions.h"

#include <memory>

namespace {
BillRoutes::Opener &testOpener()
{
    static BillRoutes::Opener opener;
    return opener;
}

// Taking the shared pointer by value keeps the actions alive in the coroutine frame while openPage
// is awaited.
QCoro::Task<> openWith(std::shared_ptr<AppGotoActions> actions, GotoTarget target)
{
    co_await actions->openPage(std::move(target));
}
} // namespace

void BillRoutes::open(const QString &page, const QVariantMap &params)
{
    if (testOpener()) {
        testOpener()(page, params);
        return;
    }
    fireAndForget(
        openWith(std::make_shared<AppGotoActions>(), GotoTarget { page, params }), "open bill route");
}

void BillRoutes::setOpenerForTest(Opener opener)
{
    testOpener() = std::move(opener);
}
