/*
 * Shows a web address under an app bar with back and close actions, or a "not supported" label
 * when the arguments do not ask for the inner view. The title comes from the shared title state or
 * else from the page arguments, and is refitted whenever that state or the page's size changes.
 * Fitting first shrinks the font and then shortens the text.
 */
#include "ui/web/web_view_page.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/web/web_content_view.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "utils/package_util.h"

#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace web_view_page_detail {
// Lays the text out at the given width without drawing it and counts the lines. Breaking anywhere
// is allowed, so one long word also wraps; empty text is handled by fitTitleSize before it gets
// here.
int lineCount(const QString &text, double width, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}
} // namespace web_view_page_detail

WebTitleState &WebTitleState::instance()
{
    static WebTitleState s;
    return s;
}

void WebTitleState::set(std::optional<QString> value)
{
    // Setting the same value again emits nothing, which spares the pages a needless refit.
    if (value == _value)
        return;
    _value = std::move(value);
    emit changed();
}

WebViewPage::WebViewPage(BaseWebViewPage args, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
{
    setObjectName(QStringLiteral("web_view_page"));
    bindThemePalette(this, { { QPalette::Window, roleColor(ColorRole::CardBgV2) } });
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = themedLabel(QString(), textStyleOf(TextRole::AppBarTitle), roleColor(ColorRole::PrimaryTextV2));
    _title->setObjectName(QStringLiteral("web_view_page_title"));
    _title->setWordWrap(true);
    // Room for two lines plus 4 pixels: a line height of 20 gives 44.
    _title->setMaximumHeight(QFontMetrics(_title->font()).height() * 2 + 4);
    SimpleBarActionOptions close;
    close.title = QStringLiteral("✕");
    close.semanticsIdentifier = QStringLiteral("web_view_close_button");
    // The bar actions hold a guarded pointer, so one triggered after the page is deleted does
    // nothing.
    QPointer<WebViewPage> self = this;
    DVAppBarOptions bar;
    SimpleBarActionOptions back;
    back.title = QStringLiteral("‹");
    back.semanticsIdentifier = QStringLiteral("web_view_back_button");
    bar.leading = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->_onBack();
        },
        back);
    bar.titleWidget = _title;
    bar.actions = { DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                closeRouteOf(self);
        },
        close) };
    column->addWidget(DVAppBar::build(bar, this));
    if (_isEnabled()) {
        initWebView();
        column->addWidget(_content, 1);
    } else {
        auto *none = themedLabel(
            S::not_support(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), this);
        none->setObjectName(QStringLiteral("web_view_not_supported"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    }
    // The state object outlives the page; passing this as context drops the connection when the
    // page is destroyed.
    connect(&WebTitleState::instance(), &WebTitleState::changed, this, [this] { refreshTitle(); });
    // A title set before this page existed sends no signal, so it is picked up here.
    refreshTitle();
}

bool WebViewPage::_isEnabled() const
{
    return _args.inner;
}

void WebViewPage::initWebView()
{
    _content = new WebContentView(PackageUtils::getWebViewUserAgent(_args.url), this);
    _content->setObjectName(QStringLiteral("web_view_page_content"));
    _content->load(QUrl(PackageUtils::beautyWebUrl(_args.url)));
}

// An empty title from the content counts as none: with "" there and "Help" in the arguments,
// "Help" is shown.
QString WebViewPage::shownTitle() const
{
    const std::optional<QString> fromContent = WebTitleState::instance().value();
    if (fromContent && !fromContent->isEmpty())
        return *fromContent;
    return _args.title.value_or(QString());
}

void WebViewPage::refreshTitle()
{
    const QString text = shownTitle();
    QFont font = currentTheme().font(TextRole::AppBarTitle);
    if (font.pointSizeF() <= 0 && font.pixelSize() <= 0)
        font.setPixelSize(16);
    // No size comes back for empty text or a width of zero; the theme's font is then kept.
    if (const std::optional<double> size = fitTitleSize(text, _title->width(), font)) {
        font.setPixelSize(int(*size));
    }
    _title->setFont(font);
    const QFontMetrics fm(font);
    // Two lines at most, then an ellipsis.
    QString shown = text;
    // Still more than two lines, even after shrinking: the text is cut to two widths less two
    // average characters, slack for a first line that wraps early. Width 200 and characters of 8
    // leave 384.
    if (web_view_page_detail::lineCount(text, std::max(1, _title->width()), font) > 2) {
        const QString firstTwo = fm.elidedText(
            text, Qt::ElideRight, std::max(1, _title->width()) * 2 - fm.averageCharWidth() * 2);
        shown = firstTwo;
    }
    _title->setText(shown);
    // Screen readers get the full title even when the visible one is cut.
    _title->setAccessibleName(text);
}

// A text needing three lines at 16 and 15 but two at 14 returns 14. One that never fits returns
// 12, and the caller shortens it.
std::optional<double> WebViewPage::fitTitleSize(const QString &text, double width, QFont font)
{
    // The negated comparison also catches NaN.
    if (text.isEmpty() || !(width > 0) || !std::isfinite(width))
        return std::nullopt;
    // A font sized in points reports a pixel size of -1, so the search then starts at 16.
    double size = font.pixelSize() > 0 ? font.pixelSize() : 16;
    font.setPixelSize(int(size));
    while (size > 12 && web_view_page_detail::lineCount(text, width, font) > 2) {
        size -= 1;
        font.setPixelSize(int(size));
    }
    return size;
}

void WebViewPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    refreshTitle();
}

// Without web content there is no history, so back closes the page at once.
void WebViewPage::_onBack()
{
    if (!_content) {
        closeRouteOf(this);
        return;
    }
    // With web content: its history first.
    if (_content->canGoBack())
        _content->goBack();
    else
        closeRouteOf(this);
}
