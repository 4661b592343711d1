#include "ui/feedback/feedback_routes.h"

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
    const QString entry = QString::fromLatin1(FeedbackEntryPage::kRouteName);
    NamedRoutes::define(
        entry, [entry](const QVariantMap &) { return pageRoute(entry, new FeedbackEntryPage); });

    const QString list = QString::fromLatin1(FeedbackListPage::kRouteName);
    NamedRoutes::define(list, [list](const QVariantMap &args) {
        const QString mode = args.value(QStringLiteral("mode")).toString().toLower();
        const FeedbackMode m = mode == QLatin1String("user") ? FeedbackMode::user : FeedbackMode::defaultMode;
        const FeedbackTab t = args.value(QStringLiteral("tab")).toString() == QLatin1String("mine")
            ? FeedbackTab::mine
            : FeedbackTab::all;
        return pageRoute(list, new FeedbackListPage(m, t));
    });

    const QString submit = QString::fromLatin1(FeedbackSubmitPage::kRouteName);
    NamedRoutes::define(submit, [submit](const QVariantMap &args) {
        const bool dialog = args.value(QStringLiteral("asDialog")).toBool();
        return pageOrDialog(
            submit, new FeedbackSubmitPage(args.value(QStringLiteral("text")).toString(), dialog), dialog);
    });

    const QString detail = QString::fromLatin1(FeedbackDetailPage::kRouteName);
    NamedRoutes::define(detail, [detail](const QVariantMap &args) -> Route * {
        std::optional<Feedback> item;
        if (args.contains(QStringLiteral("feedback")))
            item = args.value(QStringLiteral("feedback")).value<Feedback>();
        std::optional<QString> id;
        if (args.contains(QStringLiteral("id")))
            id = args.value(QStringLiteral("id")).toString();
        if (!item && (!id || id->isEmpty()))
            return nullptr;
        const bool dialog = args.value(QStringLiteral("asDialog")).toBool();
        return pageOrDialog(detail, new FeedbackDetailPage(id, item, dialog), dialog);
    });

    const QString guide = QString::fromLatin1(GuideHomePage::kRouteName);
    NamedRoutes::define(guide, [guide](const QVariantMap &) { return pageRoute(guide, new GuideHomePage); });

    const QString logs = QString::fromLatin1(UserLogPage::kRouteName);
    NamedRoutes::define(logs, [logs](const QVariantMap &) { return pageRoute(logs, new UserLogPage); });
}
