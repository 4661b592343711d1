/*
 * Shows a web page inside the app and closes itself with a result when the watched redirect comes.
 * The constructor builds only the bar and a spinner; the first show event queues the engine check,
 * which ends either in a download hint or in a web view that loads the start URL. Each new view is
 * added to one stacked layout and made current, so older ones stay behind it. Navigations reach
 * the redirect check by two ways, the navigation watch and the URL signal, and a closing flag
 * keeps the route from being closed twice.
 */
#include "ui/web/windows_web_view_page.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/l10n/language_provider.h"
#include "core/login/we_chat_auth_helper.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/web/web_content_view.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace windows_web_view_detail {
// The arguments are taken by value, so they live in the coroutine's frame while the dialog is
// open; the QPointer turns null if the page is destroyed in the meantime.
QCoro::Task<> showDialog(QPointer<QWidget> context, DVDialogV2 *dialog, QString route)
{
    co_await DVDialogV2::show(context, dialog, route);
}

// Takes a copy of the link, as the signal's reference need not outlive the first suspension.
QCoro::Task<> openInBrowser(QString link)
{
    co_await openUrlOrSay(std::move(link), false);
}

// Equal stretches above and below hold the content in the vertical middle. `above` may be null;
// then `child` stands alone.
QWidget *centred(QWidget *child, QWidget *above, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    if (above)
        column->addWidget(above, 0, Qt::AlignHCenter);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}
} // namespace windows_web_view_detail

// The route passes a mode, but no part of this view differs by it.
WindowsWebViewPage::WindowsWebViewPage(QString url, QString title, int /*mode*/, QWidget *parent)
    : QWidget(parent)
    , _startUrl(std::move(url))
    , _titleText(std::move(title))
{
    namespace d = windows_web_view_detail;
    setObjectName(QStringLiteral("windows_web_view_page"));
    bindThemePalette(this, { { QPalette::Window, roleColor(ColorRole::CardBgV2) } });
    // A child widget does not fill itself with its palette's Window colour unless this is set.
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = themedLabel(_titleText, textStyleOf(TextRole::AppBarTitle), roleColor(ColorRole::PrimaryTextV2));
    _title->setObjectName(QStringLiteral("web_view_title"));
    _loading = new ActivityIndicator(8, {});
    _loading->setObjectName(QStringLiteral("web_view_loading"));
    _loading->setFixedSize(40, 40);
    // Hidden until the view reports that it is loading; the bar gives hidden actions no room.
    _loading->hide();
    SimpleBarActionOptions info;
    info.title = QStringLiteral("ⓘ");
    info.semanticsIdentifier = QStringLiteral("web_view_info_button");
    QPointer<WindowsWebViewPage> self = this;
    // `_version` is read at the tap, not here, where it is still empty. checkAvailability() fills
    // it before it shows the button.
    _info = DVAppBar::buildSimpleBarAction(
        [self] {
            if (!self)
                return;
            if (self->_content)
                self->_content->openDevTools();
            fireAndForget(
                windows_web_view_detail::showDialog(self.data(),
                    DVDialogV2::text(QStringLiteral("WebView version ") + self->_version, QString()),
                    QStringLiteral("web_view_version")),
                "web view version");
        },
        info);
    _info->hide();
    DVAppBarOptions bar;
    // A null icon still sets the option, so the bar gets a close button, with a cross it draws
    // itself, and no back chevron.
    bar.closeIcon = QIcon();
    // Passed as a label and not as a string, so that a title reported by the web page can replace
    // its text later.
    bar.titleWidget = _title;
    bar.actions = { _loading, _info };
    column->addWidget(DVAppBar::build(bar, this));
    auto *holder = new QWidget(this);
    _body = new QStackedLayout(holder);
    _body->addWidget(d::centred(new ActivityIndicator(12, {}), nullptr, holder));
    column->addWidget(holder, 1);
}

void WindowsWebViewPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again whenever the page is hidden and shown; without the flag each would
    // create another web view and load the start URL anew.
    if (_started)
        return;
    _started = true;
    // After the first frame, as the control's version is asked then.
    QPointer<WindowsWebViewPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->checkAvailability();
    });
}

// An empty version string is taken as "no engine installed" and leads to the hint; with any other
// value the info button appears and the web view is created.
void WindowsWebViewPage::checkAvailability()
{
    _version = WebContentView::engineVersion();
    if (_version.isEmpty()) {
        _availability = Availability::NotAvailable;
        showDownloadHint();
        return;
    }
    _availability = Availability::Available;
    _info->show();
    namespace d = windows_web_view_detail;
    auto *init = new QLabel(QStringLiteral("Initializing"));
    QWidget *initializing = d::centred(new ActivityIndicator(12, {}), init, _body->parentWidget());
    _body->addWidget(initializing);
    _body->setCurrentWidget(initializing);
    initController();
}

void WindowsWebViewPage::initController()
{
    QPointer<WindowsWebViewPage> self = this;
    _content = new WebContentView(QString(), _body->parentWidget());
    _content->setObjectName(QStringLiteral("web_view_content"));
    // The guarded pointer makes the watch answer false once the page is gone, instead of touching
    // a dead object.
    _content->setNavigationWatch(
        [self](const QUrl &url) { return self && self->_checkWeChatAuth(url.toString()); });
    // The second way to the redirect check. If the watch has already caught the redirect,
    // `_closing` is set and the call here changes nothing. `_url` is stored first, so currentUrl()
    // also reports the redirect address.
    connect(_content, &WebContentView::urlChanged, this, [this](const QUrl &url) {
        _url = url.toString();
        _checkWeChatAuth(_url);
    });
    // A page without a title brings back the one given to the constructor.
    connect(_content, &WebContentView::titleChanged, this,
        [this](const QString &t) { _title->setText(t.isEmpty() ? _titleText : t); });
    connect(_content, &WebContentView::loadingChanged, _loading, &QWidget::setVisible);
    // window() is the top-level window around this page, so the whole app window changes its
    // state, not just the web view.
    connect(_content, &WebContentView::fullScreenChanged, this, [this](bool on) {
        qCDebug(lcDovane) << "Contains fullscreen element: " << on;
        if (QWidget *w = window())
            on ? w->showFullScreen() : w->showNormal();
    });
    // The answer has three states: a valid dialog result becomes true or false, while an invalid
    // one, or a page already destroyed, gives nullopt, so "no decision" stays apart from "Deny".
    _content->setPermissionAsker(
        [self](const QString &kind, std::function<void(std::optional<bool>)> answer) {
            if (!self) {
                answer(std::nullopt);
                return;
            }
            // This lambda captures nothing on purpose of lifetime: captures would sit in a
            // temporary that dies while the coroutine is suspended, whereas parameters are moved
            // into the coroutine's frame.
            fireAndForget(
                [](QPointer<WindowsWebViewPage> page, QString kind,
                    std::function<void(std::optional<bool>)> answer) -> QCoro::Task<> {
                    DVDialogV2::TextOptions o;
                    o.withCancel = true;
                    o.cancelText = QStringLiteral("Deny");
                    o.confirmText = QStringLiteral("Allow");
                    const QVariant r = co_await DVDialogV2::show(page,
                        DVDialogV2::text(
                            QStringLiteral("WebView has requested permission '") + kind + QStringLiteral("'"),
                            QStringLiteral("WebView permission requested"), o),
                        QStringLiteral("web_view_permission"));
                    if (!r.isValid())
                        answer(std::nullopt);
                    else
                        answer(r.toBool());
                }(self, kind, std::move(answer)),
                "web view permission");
        });
    _body->addWidget(_content);
    _body->setCurrentWidget(_content);
    // Loading comes last, when the watch, the signals and the permission asker are in place; a
    // redirect during an earlier load could be missed.
    _content->load(QUrl(_startUrl));
}

void WindowsWebViewPage::showDownloadHint()
{
    auto *box = new QWidget(_body->parentWidget());
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *title = themedLabel(S::windows_webview_disabled(),
        textStyleOf(TextRole::TitleMedium, std::nullopt, 700), roleColor(ColorRole::PrimaryTextV2), box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The locale chosen in the app wins over the platform's. Only the language code counts, so
    // every regional form of Chinese gets the same address and all other languages share the
    // English one.
    const std::optional<AppLocale> locale = LanguageProvider::instance().value();
    const bool chinese = (locale ? *locale : AppLocale::platform()).languageCode == QLatin1String("zh");
    const QString address = DeploySettings::value(
        chinese ? QStringLiteral("webview2_download_zh") : QStringLiteral("webview2_download_en"));
    auto *line = new QLabel(box);
    line->setObjectName(QStringLiteral("web_view_download_hint"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    // The text is markup, so each translated part and the address are escaped; a plain ampersand
    // in one of them would otherwise be read as the start of an entity.
    line->setTextFormat(Qt::RichText);
    line->setText(S::windows_webview_disabled_download_prefix().toHtmlEscaped() + QStringLiteral("<a href=\"")
        + address.toHtmlEscaped() + QStringLiteral("\"><b>")
        + S::windows_webview_disabled_download_link().toHtmlEscaped() + QStringLiteral("</b></a>")
        + S::windows_webview_disabled_download_suffix().toHtmlEscaped());
    // QLabel does not open links itself by default and emits this signal instead.
    connect(line, &QLabel::linkActivated, line, [](const QString &link) {
        fireAndForget(windows_web_view_detail::openInBrowser(link), "WebView2 download");
    });
    column->addWidget(line);
    column->addStretch(1);
    _body->addWidget(box);
    _body->setCurrentWidget(box);
}

bool WindowsWebViewPage::_checkWeChatAuth(const QString &url)
{
    // While closing, every URL counts as handled, without being parsed again.
    if (_closing)
        return true;
    const std::optional<QStringList> result = WeChatAuthHelper::redirectResult(url);
    if (!result)
        return false;
    // Set before the timer is queued: another navigation could arrive before it fires and would
    // queue a second close.
    _closing = true;
    QPointer<WindowsWebViewPage> self = this;
    const QVariant value = QVariant(*result);
    // Not from inside the engine's callback.
    QTimer::singleShot(0, this, [self, value] {
        if (self)
            closeRouteOf(self, value);
    });
    return true;
}
