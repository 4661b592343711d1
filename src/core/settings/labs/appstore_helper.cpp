/*
 * Decides whether to ask for a store rating, opens the rating dialog and records the answer as an
 * event. `showAppStoreScore` only answers the question; `gotoAppStoreScore` does not call it, so
 * the age check is up to the caller.
 */
#include "core/settings/labs/appstore_helper.h"

#include "account/account_manager.h"
#include "common/time/clock.h"
#include "core/platform/platform_extension.h"
#include "ohos/app_gallery_kit.h"
#include "utils/open_panel.h"

namespace AppStoreHelper {
namespace {
std::function<QCoro::Task<>()> &commentDialog()
{
    static std::function<QCoro::Task<>()> f;
    return f;
}
} // namespace

void setCommentDialogForTest(std::function<QCoro::Task<>()> dialog)
{
    commentDialog() = std::move(dialog);
}

bool showAppStoreScore()
{
    if (!PlatformExtension::isHarmony())
        return false;
    const AccountManager &account = AccountManager::instance();
    if (!account.isSignedIn() || !account.user())
        return false;
    const auto it = account.user()->find("time");
    // A "time" that is missing or not an integer means the user is not asked.
    if (it == account.user()->end() || !it->is_number_integer())
        return false;
    const qint64 nowSec = Clock::instance().nowMs() / 1000;
    // Strictly older: at exactly 1296000 seconds the answer is still false, one second later it is
    // true. The clock's milliseconds are divided by 1000 first, since "time" is compared in
    // seconds.
    return nowSec - it->get<qint64>() > kMinAccountAgeSec;
}

QCoro::Task<bool> gotoAppStoreScore()
{
    if (!PlatformExtension::isHarmony())
        co_return false;
    // An empty function counts as false, so the native dialog opens unless a test has set its own.
    if (commentDialog()) {
        auto shown = commentDialog()();
        co_await std::move(shown);
    } else {
        auto shown = AppGalleryKit::showCommentDialog();
        co_await std::move(shown);
    }
    // Recorded once the dialog's task has finished; that task gives no value, so "yes" says
    // nothing about a rating given.
    auto logged = logGotoAppStoreScore(true);
    co_await std::move(logged);
    co_return true;
}

QCoro::Task<> logGotoAppStoreScore(bool yes, QString page)
{
    Json props = Json::object();
    props["platform"] = PlatformExtension::isHarmony() ? Json("harmony") : Json(nullptr);
    props["yes_or_no"] = yes ? "yes" : "no";
    props["page"] = page.toStdString();
    OpenPanel::instance().trackEvent(QStringLiteral("open_appstore_score"), props);
    co_return;
}

} // namespace AppStoreHelper
