/*
 * Turns a tap on a feedback text or its attachments into an action. A tapped link brings up a
 * dialog with a copy and an open choice, worded by a switch over the link kind, and the open
 * choice ends in a system launch or, for special links, in openUrl(). An attachment goes to the
 * image preview route or, if it is a video, to the system launch. Launches run as detached
 * coroutines, so what they need is passed by value.
 */
#include "ui/feedback/feedback_taps.h"

#include "core/async/fire_and_forget.h"
#include "core/feedback/attachment_rules.h"
#include "core/functions.h"
#include "core/upload/file_item.h"
#include "generated/l10n/s.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace FeedbackTaps {

namespace {
// Only web addresses, mail and phone numbers leave the app.
bool launchable(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid()
        && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto")
            || s == QLatin1String("tel"));
}

// The strings come by value because the coroutine frame must own them: callers do not wait for the
// task, and their own strings may be gone by then. An address outside the permitted schemes ends
// here without a toast; the toast reports an openUrl() that returned false.
QCoro::Task<> launch(QString address, QString failurePrefix)
{
    const QUrl url(address);
    if (!launchable(url))
        co_return;
    if (!QDesktopServices::openUrl(url))
        toast(failurePrefix + address);
}
} // namespace

void openLinkOptions(QWidget *context, const LinkMatch &link)
{
    QString copyText, openText, address, failure;
    switch (link.kind) {
    case LinkMatch::Kind::phone:
        copyText = QStringLiteral("复制号码");
        openText = QStringLiteral("拨打电话");
        address = QStringLiteral("tel:") + link.text;
        failure = QStringLiteral("无法拨打电话: ");
        break;
    case LinkMatch::Kind::email:
        copyText = QStringLiteral("复制邮箱");
        openText = QStringLiteral("发送邮件");
        address = QStringLiteral("mailto:") + link.text;
        failure = QStringLiteral("无法发送邮件: ");
        break;
    case LinkMatch::Kind::special:
        copyText = S::feedback_link_copy();
        // specialIndex is used unchecked, so a special link must carry a valid position in
        // specialLinks().
        openText = QStringLiteral("在") + LinkPatterns::specialLinks()[size_t(link.specialIndex)].appName
            + QStringLiteral("中打开");
        address = link.text;
        failure = QStringLiteral("无法打开链接: ");
        break;
    case LinkMatch::Kind::url:
        copyText = S::feedback_link_copy();
        openText = S::feedback_link_sys_browser();
        address = link.text;
        failure = QStringLiteral("无法打开链接: ");
        break;
    // Mentions and hashtags get no dialog.
    case LinkMatch::Kind::mention:
    case LinkMatch::Kind::hashtag:
        return;
    }
    // The option callbacks run after this function has returned, so they hold copies of the
    // strings and a QPointer that turns null if the widget is destroyed while the dialog is open.
    QPointer<QWidget> ctx = context;
    const QString text = link.text;
    const bool special = link.kind == LinkMatch::Kind::special;
    auto close = [ctx] {
        if (ctx)
            if (auto *nav = Navigator::of(ctx))
                nav->pop();
    };
    QList<DVSimpleDialogOption *> options;
    auto *copy = new DVSimpleDialogOption(
        copyText,
        [close, text] {
            copyToClipboard(text);
            close();
        },
        true);
    copy->setObjectName(QStringLiteral("feedback_link_copy"));
    auto *open = new DVSimpleDialogOption(
        openText,
        [close, address, failure, special] {
            close();
            if (special)
                fireAndForget(
                    [](QString a, QString f) -> QCoro::Task<> {
                        // The lambda captures nothing and takes its strings as parameters, which
                        // are copied into the coroutine frame; captures would die with the
                        // temporary lambda.
                        auto opening = openUrl(a);
                        if (!co_await std::move(opening))
                            toast(f + a);
                    }(address, failure),
                    "feedback link");
            else
                fireAndForget(launch(address, failure), "feedback link");
        },
        true);
    open->setObjectName(QStringLiteral("feedback_link_open"));
    options << copy << open;
    fireAndForget(showSimpleOptionDialog(context, QString(), options), "feedback link options");
}

void openMedia(QWidget *context, const std::vector<Attachment> &media, int index)
{
    if (index < 0 || index >= int(media.size()))
        return;
    const auto url = AttachmentRules::validFileUrl(media[size_t(index)]);
    if (!url)
        return;
    if (media[size_t(index)].fileType == FileType::VID) {
        fireAndForget(launch(*url, QStringLiteral("无法打开链接: ")), "feedback video");
        return;
    }
    // index counts videos too, while the gallery holds images, so the position has to be
    // translated and then checked against the list it is used with.
    const auto at = AttachmentRules::galleryIndex(media, index);
    const QStringList full = AttachmentRules::categorize(media).originalUrls;
    if (!at || full.isEmpty() || *at >= full.size())
        return;
    QList<FileItemPtr> items;
    for (const QString &u : full)
        items << makeFileItem({ .finalUrl = u });
    NamedRoutes::push(Routes::kImagePreview,
        { { QStringLiteral("images"), QVariant::fromValue(items) }, { QStringLiteral("index"), *at } },
        context);
}

void openFeedback(QWidget *context, const QString &id)
{
    NamedRoutes::push(Routes::kFeedbackDetail, { { QStringLiteral("id"), id } }, context);
}

} // namespace FeedbackTaps
