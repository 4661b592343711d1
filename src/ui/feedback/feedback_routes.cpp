/*
 * Registers a builder for each feedback, guide and log route, turning the loose argument map of a
 * push into typed constructor arguments. The list page's openItem() and openSubmit() supply the
 * keys read here, so names and spellings must match on both sides. pageOrDialog() picks the
 * presentation for the two pages that can appear either way.
 */
#include "ui/feedback/feedback_routes.h"

#include "ui/common/discard_guard.h"
#include "ui/feedback/feedback_card_list.h"
#include "ui/feedback/feedback_detail_page.h"
#include "ui/feedback/feedback_entry_page.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_submit_page.h"
#include "ui/feedback/guide_home_page.h"
#include "ui/feedback/user_log_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"

namespace {
// Wider layouts show the submission and detail pages as dialogs.
Route *pageOrDialog(const QString &name, QWidget *page, bool asDialog)
{
    if (!asDialog)
        return pageRoute(name, page);
    OverlayOptions o;
    o.routeName = name;
    o.dismissible = true;
    return makeOverlayRoute(OverlayKind::Dialog, page, o);
}
} // namespace

void registerFeedbackRoutes()
{
    NamedRoutes::define(Routes::kFeedbackEntry,
        [](const QVariantMap &) { return pageRoute(Routes::kFeedbackEntry, new FeedbackEntryPage); });

    NamedRoutes::define(Routes::kFeedbackList, [](const QVariantMap &args) {
        const QString mode = args.value(QStringLiteral("mode")).toString().toLower();
        // The mode was lower-cased above, so User also matches, whereas the tab must be exactly
        // mine. Missing or unknown values fall back to the default mode and the tab all.
        const FeedbackMode m = mode == QLatin1String("user") ? FeedbackMode::user : FeedbackMode::defaultMode;
        const FeedbackTab t = args.value(QStringLiteral("tab")).toString() == QLatin1String("mine")
            ? FeedbackTab::mine
            : FeedbackTab::all;
        return pageRoute(Routes::kFeedbackList, new FeedbackListPage(m, t));
    });

    NamedRoutes::define(Routes::kFeedbackSubmit, [](const QVariantMap &args) {
        const bool dialog = args.value(QStringLiteral("asDialog")).toBool();
        auto *page = new FeedbackSubmitPage(args.value(QStringLiteral("text")).toString(), dialog);
        // The guard wraps the finished route, so it applies to the page and the dialog form alike.
        return DiscardGuard::install(pageOrDialog(Routes::kFeedbackSubmit, page, dialog), page);
    });

    // The return type is spelled out because one path returns nullptr, which would not deduce to
    // the same type as the other return.
    NamedRoutes::define(Routes::kFeedbackDetail, [](const QVariantMap &args) -> Route * {
        std::optional<Feedback> item;
        // Without the contains() test a missing key would yield a default-built Feedback that
        // passes for a real item.
        if (args.contains(QStringLiteral("feedback")))
            item = args.value(QStringLiteral("feedback")).value<Feedback>();
        std::optional<QString> id;
        if (args.contains(QStringLiteral("id")))
            id = args.value(QStringLiteral("id")).toString();
        // An item or a non-empty id is enough; with neither there is nothing to show and no route
        // is made.
        if (!item && (!id || id->isEmpty()))
            return nullptr;
        const bool dialog = args.value(QStringLiteral("asDialog")).toBool();
        return pageOrDialog(Routes::kFeedbackDetail, new FeedbackDetailPage(id, item, dialog), dialog);
    });

    NamedRoutes::define(Routes::kGuideHome,
        [](const QVariantMap &) { return pageRoute(Routes::kGuideHome, new GuideHomePage); });

    NamedRoutes::define(
        Routes::kUserLog, [](const QVariantMap &) { return pageRoute(Routes::kUserLog, new UserLogPage); });
}
