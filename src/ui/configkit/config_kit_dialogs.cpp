/*
 * Shows a notice or an upgrade offer taken from one ConfigKitData, at most one of them per call.
 * showConfigKitData() chooses, copies the fields into a plain struct and waits on the matching
 * show function, which puts a body widget into the shared dialog frame. The buttons of both bodies
 * close the dialog first and run their action afterwards, so an action must not depend on the
 * dialog. Putting an offer off stores a flag under a key made from its version code, and that flag
 * is checked before an offer is shown.
 */
#include "ui/configkit/config_kit_dialogs.h"

#include "core/async/fire_and_forget.h"
#include "core/kv/kv.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/upgrade.h"
#include "ui/base/dv_tappable.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dialog/dv_dialog_react.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

QString upgradeIgnoreKey(qint64 versionCode)
{
    // Version code 120 gives "configkit_ignore_version_120". Each version has a flag of its own,
    // so ignoring one does not hide the next. Changing the prefix would orphan the flags already
    // stored.
    return QStringLiteral("configkit_ignore_version_") + QString::number(versionCode);
}

bool isUpgradeIgnored(qint64 versionCode)
{
    // A version without a stored flag counts as not ignored.
    return KV::getSysBool(upgradeIgnoreKey(versionCode), false);
}

namespace {
// A flat text button; it closes the dialog before its action runs.
class TextButton : public DVTappable {
public:
    TextButton(const QString &text, bool bold, std::function<void()> action, QWidget *parent)
        : DVTappable(parent)
        , _bold(bold)
    {
        setText(text);
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setOnTap([this, action = std::move(action)] {
            // Closing the route can delete this button together with the lambda and its captures,
            // so the action is copied to the stack first. After closeRouteOf() only `cb` may be
            // used, not `this` or `action`.
            const auto cb = action;
            closeRouteOf(this);
            // An empty action is allowed and makes a button that only closes, as the notice's
            // Close button does.
            if (cb)
                cb();
        });
    }
    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent() uses, because bold text is wider. The 16
        // added pixels are the 8 that paintEvent() leaves free on each side.
        const QFontMetrics fm(labelFont());
        return { fm.horizontalAdvance(text()) + 16, fm.height() + 16 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(labelFont());
        p.setPen(themeColor(ColorRole::Secondary));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter, text());
    }

private:
    QFont labelFont() const
    {
        QFont f = currentTheme().font(TextRole::BodyMedium);
        if (_bold)
            f.setWeight(QFont::Bold);
        return f;
    }
    bool _bold;
};

QLabel *styledLabel(const QString &text, TextRole role, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    // Keeps markup in delivered text from being interpreted: a tag in a notice or change line
    // appears as typed.
    l->setTextFormat(Qt::PlainText);
    const TextStyle s = currentTheme().text(role);
    l->setFont(s.font());
    // The app-bar title style is drawn on a bar; on the dialog keep the main text colour.
    bindThemePalette(l,
        { { QPalette::WindowText,
            role == TextRole::AppBarTitle ? roleColor(ColorRole::MainText) : textRoleColor(role) } });
    return l;
}

// The name is taken by value because a coroutine keeps its parameters in its frame, where a
// reference could dangle during the wait.
QCoro::Task<> showInFrame(QWidget *context, QWidget *body, QString name)
{
    DVDialogReact::Options o;
    o.content = body;
    o.padding = QMargins(24, 20, 24, 4);
    co_await showDialogReact(context, new DVDialogReact(std::move(o)), false, name);
}
} // namespace

ConfigKitNoticeDialog::ConfigKitNoticeDialog(NoticeDialogData notice, LinkOpener openLink, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("config_kit_notice_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(styledLabel(notice.title, TextRole::AppBarTitle, this, QStringLiteral("notice_title")));
    column->addSpacing(12);
    column->addWidget(
        styledLabel(notice.content, TextRole::BodyMedium, this, QStringLiteral("notice_content")));
    auto *row = new QHBoxLayout();
    auto *close = new TextButton(S::common_close(), false, {}, this);
    close->setObjectName(QStringLiteral("notice_close_button"));
    row->addWidget(close, 1);
    // Without a link the row holds just the Close button, which then takes the whole width.
    if (!notice.gotoUrl.isEmpty()) {
        const QString url = notice.gotoUrl;
        // A missing title and an empty one are treated alike, so the button is never left without
        // a label.
        const QString label
            = notice.gotoTitle && !notice.gotoTitle->isEmpty() ? *notice.gotoTitle : S::common_see_more();
        auto *more = new TextButton(
            label, true,
            [openLink, url] {
                // Calling an empty std::function throws, so a missing opener is skipped. Opener
                // and URL are captured by value because this runs long after the constructor has
                // returned.
                if (openLink)
                    openLink(url);
            },
            this);
        more->setObjectName(QStringLiteral("notice_goto_button"));
        row->addWidget(more, 1);
    }
    column->addLayout(row);
}

UpgradeVersionDialog::UpgradeVersionDialog(UpgradeDialogData offer, LinkOpener openLink, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("upgrade_version_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString title = offer.title && !offer.title->isEmpty() ? *offer.title : S::upgrade_title();
    column->addWidget(styledLabel(title, TextRole::AppBarTitle, this, QStringLiteral("upgrade_title")));
    // Version name "2.1.0" with code 210 reads "2.1.0-210".
    column->addWidget(
        styledLabel(offer.versionName + QStringLiteral("-") + QString::number(offer.versionCode),
            TextRole::BodySmall, this, QStringLiteral("upgrade_version")));
    column->addSpacing(12);
    // Stops at whichever comes first: of nine change lines the first six are shown, and an empty
    // list adds none.
    for (int i = 0; i < offer.changeLogs.size() && i < kMaxChangeLines; ++i) {
        auto *line = styledLabel(
            offer.changeLogs[i], TextRole::BodyMedium, this, QStringLiteral("upgrade_change_line"));
        line->setContentsMargins(0, 4, 0, 4);
        column->addWidget(line);
    }
    auto *row = new QHBoxLayout();
    const qint64 code = offer.versionCode;
    // Captures the version code alone, since the dialog is already closed when the flag is
    // written.
    auto *ignore = new TextButton(
        S::upgrade_ignore(), false, [code] { KV::saveSysBool(upgradeIgnoreKey(code), true); }, this);
    ignore->setObjectName(QStringLiteral("upgrade_ignore_button"));
    row->addWidget(ignore, 1);
    const std::optional<QString> url = offer.downloadUrl;
    auto *download = new TextButton(
        S::upgrade_download(), true,
        [openLink, url] {
            // Without an opener or a URL the tap still closes the dialog and opens nothing.
            if (openLink && url)
                openLink(*url);
        },
        this);
    download->setObjectName(QStringLiteral("upgrade_download_button"));
    row->addWidget(download, 1);
    column->addLayout(row);
}

QCoro::Task<> showConfigKitNoticeDialog(QWidget *context, NoticeDialogData notice, LinkOpener openLink)
{
    co_await showInFrame(context, new ConfigKitNoticeDialog(std::move(notice), std::move(openLink)),
        QString::fromLatin1("config_kit_notice"));
}

QCoro::Task<> showUpgradeVersionDialog(QWidget *context, UpgradeDialogData offer, LinkOpener openLink)
{
    co_await showInFrame(context, new UpgradeVersionDialog(std::move(offer), std::move(openLink)),
        QString::fromLatin1("upgrade_version"));
}

namespace {
// Holds the URL by value: the opener receives it as a reference that may end as soon as the tap
// handler returns, while this task can still be running.
QCoro::Task<> openLinkDetached(QString url)
{
    co_await AppGotoActions::open(std::move(url));
}
} // namespace

QCoro::Task<> showConfigKitData(
    QWidget *context, ConfigKitData data, LinkOpener openLink, bool changeLogShownThisStart)
{
    // Links of notices and offers are app links or web addresses.
    if (!openLink)
        openLink = [](const QString &url) { fireAndForget(openLinkDetached(url), "GotoHandler.openGoto"); };
    // A notice takes precedence, and the return after it means an upgrade offer in the same data
    // is not shown by this call.
    if (data.notice) {
        // The reference stays valid across the wait because `data` is a by-value parameter kept in
        // the coroutine's frame.
        const ConfigKitNotice &n = *data.notice;
        n.markShow();
        // Built before the co_await: GCC 12 mis-compiles braced lists inside one.
        NoticeDialogData shown { n.title, n.content, n.gotoUrl.value_or(QString()), n.gotoTitle };
        co_await showConfigKitNoticeDialog(context, std::move(shown), std::move(openLink));
        co_return;
    }
    // The order matters: the last test reads the version, so the test for its presence must come
    // first. The stored flag is looked up only when the other two tests let the offer through.
    if (!data.version || changeLogShownThisStart || isUpgradeIgnored(data.version->versionCode))
        co_return;
    const UpgradeVersionInfo &v = *data.version;
    UpgradeDialogData offer;
    offer.title = v.title;
    offer.versionName = v.versionName;
    offer.versionCode = v.versionCode;
    // An offer without a change log becomes an empty list, so the dialog shows title and version
    // only.
    offer.changeLogs = v.changeLogs.value_or(QStringList());
    offer.downloadUrl = v.getDownloadUrl();
    co_await showUpgradeVersionDialog(context, std::move(offer), std::move(openLink));
}
