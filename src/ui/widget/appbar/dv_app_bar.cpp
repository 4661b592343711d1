/*
 * Lays out and paints a page's top bar: a leading view, a title, trailing actions and an optional
 * view below. build() creates the bar and wraps it in a clickable one when there is a tap handler.
 * updateLeading() decides from the route's place in the navigator whether a back button is due,
 * then calls layoutBar(), which places the actions before the title because titleRect() reads
 * their positions. Buttons find their bar by walking up the parents and take its icon colour when
 * they paint.
 */
#include "ui/widget/appbar/dv_app_bar.h"

#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_clickable_app_bar.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int kBackPaddingLeft = 6;
constexpr int kMinTapArea = 40;
constexpr double kBarIconSize = 24;
constexpr double kTextActionPadding = 8;
// A page's own trailing control (a glyph drawn to its box's edges) keeps
// this much from the window's edge; the bar's icon buttons carry their own.
constexpr int kCustomActionEndGap = 12;

// The search starts at the parent, so `w` itself is not tested. Null for a null widget or one
// outside a bar.
const DVAppBar *enclosingBar(const QWidget *w)
{
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (const auto *bar = dynamic_cast<const DVAppBar *>(p))
            return bar;
    }
    return nullptr;
}

// A bottom view's preferred height: its hint, or the height it is fixed to.
int bottomHeight(const QWidget *bottom)
{
    // A plain QWidget without a layout hints a height of -1. If it is fixed to 44, its minimum is
    // 44 too, and expandedTo() yields 44.
    return std::max(0, bottom->sizeHint().expandedTo(bottom->minimumSize()).height());
}

QColor barIconColor(const DVAppBar &bar, const AppTheme &theme)
{
    return bar.options().iconColor.value_or(primaryTextColorV2(theme));
}

// The back chevron or the close cross at the start of a bar.
class AppBarNavButton : public DVTappable {
public:
    enum class Kind { Back, Close };
    AppBarNavButton(Kind kind, QIcon icon, QWidget *parent)
        : DVTappable(parent)
        , _kind(kind)
        , _icon(std::move(icon))
    {
        const QString label = kind == Kind::Back ? S::a11y_back() : S::common_close();
        setSemantics(kind == Kind::Back ? QStringLiteral("dv_app_bar_back_button")
                                        : QStringLiteral("dv_app_bar_close_button"),
            label);
        setToolTip(label);
        setOnTap([this] {
            if (_kind == Kind::Close) {
                // Closing does not ask the page whether it may be left.
                closeRouteOf(this);
            } else if (Navigator *nav = Navigator::of(this)) {
                nav->maybePop();
            }
        });
    }
    QSize sizeHint() const override { return { kMinTapArea, kMinTapArea }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        const DVAppBar *bar = enclosingBar(this);
        const QColor c = bar ? barIconColor(*bar, theme) : primaryTextColorV2(theme);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QRectF(rect()).center() - QPointF(kBarIconSize / 2, kBarIconSize / 2),
            QSizeF(kBarIconSize, kBarIconSize));
        // Pressed wins over focused: 12% of the icon colour against 8%. The circle is inset by one
        // so that its smoothed edge is not cut off.
        if (isDown() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(colorWithOpacity(c, isDown() ? 0.12 : 0.08));
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        if (_kind == Kind::Close) {
            // A null icon stands for the standard cross; a given one is tinted in the same colour.
            if (_icon.isNull())
                paintClearIcon(p, box, c);
            else
                paintTintedIcon(p, _icon, box, c);
            return;
        }
        // The right chevron, mirrored.
        p.translate(box.center().x() * 2, 0);
        // Together with the shift above, x becomes 2 * centre - x: in a button 40 wide, 30 lands
        // on 10. Scaling before the shift would send it to -70, outside the button.
        p.scale(-1, 1);
        paintChevron(p, box, ChevronStyle { kBarIconSize, c, true });
    }

private:
    Kind _kind;
    QIcon _icon;
};
} // namespace

DVAppBarAction::DVAppBarAction(std::function<void()> onTap, SimpleBarActionOptions options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
{
    // The first source that is set wins, in this order. With none, the action is a text button,
    // even if its title is missing too.
    if (!_o.icon.isNull())
        _kind = BarActionKind::Icon;
    else if (!_o.iconAsset.isEmpty())
        _kind = BarActionKind::IconAsset;
    else if (!_o.svgAsset.isEmpty())
        _kind = BarActionKind::SvgAsset;
    else
        _kind = BarActionKind::Text;
    // A spoken label goes before the tooltip, and the tooltip before the title. One that is set
    // but empty still wins, and then the action gets no accessible name.
    _label = _o.semanticsLabel ? *_o.semanticsLabel
        : _o.tooltips          ? *_o.tooltips
                               : _o.title.value_or(QString());
    if (!_o.semanticsIdentifier.isEmpty())
        setObjectName(_o.semanticsIdentifier);
    if (hasLabel()) {
        setAccessibleName(_label);
        // A text button already shows its words, so only the icon kinds get a tooltip.
        if (_kind != BarActionKind::Text)
            setToolTip(_label);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

TextStyle DVAppBarAction::textStyle(const AppTheme &theme) const
{
    TextStyle s = theme.text(TextRole::AppBarTitle);
    if (_o.highLight)
        s.color = theme.color(ColorRole::Secondary);
    return s;
}

QColor DVAppBarAction::iconTint(const AppTheme &theme) const
{
    // The action's own colour beats the bar's. The cases below are reached only outside a bar.
    if (_o.iconColor)
        return *_o.iconColor;
    if (const DVAppBar *bar = enclosingBar(this))
        return barIconColor(*bar, theme);
    // Vector images outside a bar keep their own colours.
    if (_kind == BarActionKind::SvgAsset)
        return {};
    return textStyle(theme).color;
}

QSize DVAppBarAction::sizeHint() const
{
    switch (_kind) {
    case BarActionKind::Icon:
    case BarActionKind::IconAsset:
        return { 48, 48 };
    case BarActionKind::SvgAsset: {
        // Leaves 8 on each side of the image: a size of 24 makes a 40 by 40 button.
        const int s = qRound(_o.svgSize) + 16;
        return { s, s };
    }
    case BarActionKind::Text: {
        // The same choice of style as in paintEvent(); measuring with another font could cut the
        // title. A title 30 wide needs 30 + 16 = 46 and is raised to 64, while one 60 wide gets
        // 76.
        const TextStyle s = _o.titleTextStyle.value_or(textStyle(currentTheme()));
        const QFontMetrics fm(s.font());
        const int w = fm.horizontalAdvance(_o.title.value_or(QString())) + 2 * int(kTextActionPadding);
        return { std::max(64, w), 40 };
    }
    }
    return { 48, 48 };
}

void DVAppBarAction::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const TextStyle text = _o.titleTextStyle.value_or(textStyle(theme));
    if (isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        // A custom title style may carry no valid colour; the highlight then uses the primary text
        // colour.
        p.setBrush(colorWithOpacity(
            text.color.isValid() ? text.color : primaryTextColorV2(theme), isDown() ? 0.12 : 0.08));
        if (_kind == BarActionKind::Text)
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
        else
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    const qreal dpr = devicePixelRatioF();
    auto centred = [&r](double s) { return QRectF(r.center() - QPointF(s / 2, s / 2), QSizeF(s, s)); };
    switch (_kind) {
    case BarActionKind::Icon:
        paintTintedIcon(p, _o.icon, centred(kBarIconSize), iconTint(theme));
        break;
    case BarActionKind::IconAsset:
    case BarActionKind::SvgAsset: {
        const double s = _kind == BarActionKind::IconAsset ? kBarIconSize : _o.svgSize;
        const QRectF box = centred(s);
        const QString path = _kind == BarActionKind::IconAsset ? _o.iconAsset : _o.svgAsset;
        // The image is requested in device pixels but drawn into the logical box: 24 at a ratio of
        // 2 asks for 48.
        const QImage img
            = IconPixmapCache::instance().icon(path, (box.size() * dpr).toSize(), iconTint(theme));
        if (!img.isNull())
            p.drawImage(box, img);
        break;
    }
    case BarActionKind::Text:
        p.setFont(text.font());
        p.setPen(text.color);
        p.drawText(r, Qt::AlignCenter, _o.title.value_or(QString()));
        break;
    }
}

DVAppBar::DVAppBar(DVAppBarOptions options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("dv_app_bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A close icon takes precedence over a leading view, as it does in leadingView().
    if (_o.closeIcon) {
        _close = new AppBarNavButton(AppBarNavButton::Kind::Close, *_o.closeIcon, this);
    } else if (_o.leading) {
        _o.leading->setParent(this);
    }
    if (_o.titleWidget) {
        _titleView = _o.titleWidget;
        _titleView->setParent(this);
        // The bar's title font and colour replace those the widget came with.
        _titleView->setFont(titleStyle(currentTheme()).font());
        bindThemePalette(_titleView, { { QPalette::WindowText, roleColor(ColorRole::PrimaryTextV2) } });
    }
    for (QWidget *a : _o.actions) {
        a->setParent(this);
        // An action shown or hidden later moves the others up to the edge.
        a->installEventFilter(this);
    }
    if (_o.bottom)
        _o.bottom->setParent(this);
    // The title serves as the accessible name even when a title widget is drawn in its place.
    if (_o.title)
        setAccessibleName(*_o.title);
    // A bar from build() has no parent yet, so this is only a first pass; the parent change and
    // the show event check for the back button again.
    updateLeading();
}

// The result is either the bar itself or a ClickableAppBar around it, so callers must not assume
// that it is a DVAppBar.
QWidget *DVAppBar::build(DVAppBarOptions options, QWidget *parent)
{
    // Must come before the move below, which may leave the callbacks in `options` empty.
    std::function<void()> handler = tapHandler(options);
    auto *bar = new DVAppBar(std::move(options));
    if (!handler) {
        bar->setParent(parent);
        return bar;
    }
    return new ClickableAppBar(std::move(handler), bar, parent);
}

std::function<void()> DVAppBar::tapHandler(const DVAppBarOptions &o)
{
    // An empty callback passes through here, and build() then adds no wrapper. With
    // `tapScrollToTop` the handler is never empty, so the bar is clickable even without a scroll
    // area.
    if (!o.tapScrollToTop)
        return o.onTap;
    // Held as a guarded pointer, since the handler can outlive the scroll area.
    QPointer<QAbstractScrollArea> area = o.scrollArea;
    std::function<void()> onTap = o.onTap;
    return [area, onTap] {
        // Nothing to scroll when no view is attached; the callback still runs.
        if (area)
            commonScrollToTop(area);
        if (onTap)
            onTap();
    };
}

DVAppBarAction *DVAppBar::buildSimpleBarAction(
    std::function<void()> onTap, SimpleBarActionOptions options, QWidget *parent)
{
    return new DVAppBarAction(std::move(onTap), std::move(options), parent);
}

TextStyle DVAppBar::titleStyle(const AppTheme &theme)
{
    return TextStyle { 17, 700, primaryTextColorV2(theme) };
}

double DVAppBar::toolbarHeight() const
{
    return _o.toolbarHeight.value_or(kDefaultHeight);
}

double DVAppBar::preferredHeight() const
{
    double h = toolbarHeight();
    if (_o.bottom)
        h += bottomHeight(_o.bottom);
    return h;
}

// The route must have another below it: index 0 is the bottom page, and -1 is a route the
// navigator does not list yet. Both give false.
bool DVAppBar::canLeave() const
{
    Route *route = routeOf(this);
    Navigator *nav = route ? route->navigator() : nullptr;
    return nav && nav->canPop() && nav->routes().indexOf(route) > 0;
}

QWidget *DVAppBar::leadingView() const
{
    if (_close)
        return _close;
    if (_o.leading)
        return _o.leading;
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the bar is not on screen yet, and the first layout would then leave out the button.
    if (_back && !_back->isHidden())
        return _back;
    return nullptr;
}

double DVAppBar::leadingAreaWidth() const
{
    if (!leadingView())
        return 0;
    return _o.leadingWidth.value_or(kLeadingWidth);
}

double DVAppBar::effectiveTitleSpacing() const
{
    if (_o.titleSpacing)
        return *_o.titleSpacing;
    // Must stay the same condition as `wantBack` in updateLeading(); otherwise the title would be
    // spaced as if it stood alone beside a back button, or the reverse.
    const bool impliesBack = !_close && !_o.leading && _o.automaticallyImplyLeading && canLeave();
    return (_close || _o.leading || impliesBack) ? 0 : kTitleSpacingAlone;
}

bool DVAppBar::drawsDivider() const
{
    // Dark themes never get the automatic line.
    return !_o.bottom && _o.withDivider && !currentTheme().isDark();
}

void DVAppBar::updateLeading()
{
    const bool wantBack = !_close && !_o.leading && _o.automaticallyImplyLeading && canLeave();
    // Created at the first need and afterwards only shown or hidden.
    if (wantBack && !_back)
        _back = new AppBarNavButton(AppBarNavButton::Kind::Back, QIcon(), this);
    // Needed for a new button too: Qt does not show a child by itself when it is added to a parent
    // already visible.
    if (_back)
        _back->setVisible(wantBack);
    // Comes after the change of visibility, because leadingView() passes over a hidden back
    // button.
    layoutBar();
    update();
}

QRect DVAppBar::titleRect() const
{
    const double h = toolbarHeight();
    const double start = leadingAreaWidth() + effectiveTitleSpacing();
    double end = width();
    // Takes the left edge of the leftmost shown action, so the actions must already be in place
    // when this runs.
    for (QWidget *a : _o.actions)
        if (!a->isHidden())
            end = std::min(end, double(a->geometry().left()));
    const double available = std::max(0.0, end - start);
    if (!_o.centerTitle)
        return QRectF(start, 0, available, h).toRect();
    // Centred in the bar, unless the start or the actions push it aside.
    const double want = _titleView
        ? _titleView->sizeHint().width()
        : QFontMetricsF(titleStyle(currentTheme()).font()).horizontalAdvance(_o.title.value_or(QString()))
            + 1;
    const double w = std::min(want, available);
    // In a bar 360 wide with start 56, end 264 and a title of 200, the centred x of 80 would run
    // into the actions; the upper limit 264 - 200 moves it to 64.
    const double x = std::clamp((width() - w) / 2, start, end - w);
    return QRectF(x, 0, w, h).toRect();
}

void DVAppBar::layoutBar()
{
    const int h = qRound(toolbarHeight());
    if (QWidget *lead = leadingView()) {
        // The bar's own buttons keep a square tap area, centred in height; a page's leading view
        // gets the whole leading area.
        if (lead == _close || lead == _back)
            lead->setGeometry(kBackPaddingLeft, (h - kMinTapArea) / 2, kMinTapArea, kMinTapArea);
        else
            lead->setGeometry(0, 0, qRound(leadingAreaWidth()), h);
    }
    int x = width();
    // Hidden actions take no room: the shown ones reach the bar's end.
    QWidget *last = nullptr;
    for (QWidget *a : _o.actions)
        if (!a->isHidden())
            last = a;
    // Only the last shown action decides on the gap, so hiding it can add or remove the gap for
    // the one before it.
    if (last && !dynamic_cast<DVAppBarAction *>(last))
        x -= kCustomActionEndGap;
    // Goes from the right edge to the left, which keeps the list's order on screen: two 48-wide
    // bar actions in a bar 400 wide land at 304 and 352.
    for (auto it = _o.actions.crbegin(); it != _o.actions.crend(); ++it) {
        if ((*it)->isHidden())
            continue;
        const QSize s = (*it)->sizeHint();
        x -= s.width();
        (*it)->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
    }
    // Placed after the actions, whose edges titleRect() reads. The widget is no taller than its
    // hint and is centred in the toolbar.
    if (_titleView) {
        const QRect r = titleRect();
        const int th = std::min(r.height(), _titleView->sizeHint().height());
        _titleView->setGeometry(r.left(), (h - th) / 2, r.width(), th);
    }
    if (_o.bottom)
        _o.bottom->setGeometry(0, h, width(), bottomHeight(_o.bottom));
}

QSize DVAppBar::sizeHint() const
{
    // Asks for no width, as the Expanding policy takes what the layout offers. Rounding up keeps a
    // fractional height from losing its last row.
    return { 0, qCeil(preferredHeight()) };
}

QSize DVAppBar::minimumSizeHint() const
{
    return sizeHint();
}

void DVAppBar::resizeEvent(QResizeEvent *)
{
    layoutBar();
}

bool DVAppBar::eventFilter(QObject *watched, QEvent *e)
{
    // These two events follow the action's own hidden state and are sent even while the bar is not
    // on screen, unlike Show and Hide. The event is passed on, not consumed.
    if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
        && _o.actions.contains(static_cast<QWidget *>(watched)))
        layoutBar();
    return QWidget::eventFilter(watched, e);
}

void DVAppBar::showEvent(QShowEvent *)
{
    updateLeading();
    // A page is shown before the navigator counts its route: look again once
    // the push is complete.
    QTimer::singleShot(0, this, [this] { updateLeading(); });
}

bool DVAppBar::event(QEvent *e)
{
    // The bar may now stand in another route, or in one for the first time, so the back button is
    // judged again.
    if (e->type() == QEvent::ParentChange)
        updateLeading();
    return QWidget::event(e);
}

void DVAppBar::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.fillRect(rect(), _o.backgroundColor.value_or(cardBgColorV2(theme)));
    // A title widget paints itself; otherwise the text is cut with an ellipsis at the width left
    // by the actions.
    if (!_titleView && _o.title) {
        const TextStyle s = titleStyle(theme);
        const QRect r = titleRect();
        p.setFont(s.font());
        p.setPen(s.color);
        p.drawText(r, Qt::AlignVCenter | (_o.centerTitle ? Qt::AlignHCenter : Qt::AlignLeft),
            QFontMetrics(s.font()).elidedText(*_o.title, Qt::ElideRight, r.width()));
    }
    if (drawsDivider()) {
        // Half a pixel: blended into the row it falls on.
        p.setRenderHint(QPainter::Antialiasing);
        const double line = AppBarBottomLine::lineHeight();
        // Lies inside the toolbar, along its lower edge, so it adds nothing to the bar's height.
        p.fillRect(QRectF(0, toolbarHeight() - line, width(), line), theme.color(ColorRole::Divider));
    }
}

AppBarBottomLine::AppBarBottomLine(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A widget's height is a whole number of pixels, so it takes one and paintEvent() fills only
    // lineHeight() of it, from the top.
    setFixedHeight(1);
}

void AppBarBottomLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width(), lineHeight()), currentTheme().color(ColorRole::Divider));
}

QWidget *buildAppBarBottomLine(QWidget *parent)
{
    return new AppBarBottomLine(parent);
}

QWidget *buildAppBar(const QString &title, BuildAppBarOptions options, QWidget *parent)
{
    // Only the fields named here are carried over; others, such as the close icon and the bottom
    // view, keep their defaults.
    DVAppBarOptions o;
    o.title = title;
    o.actions = options.actions;
    o.backgroundColor = options.backgroundColor;
    o.centerTitle = options.centerTitle;
    o.leading = options.leading;
    o.onTap = std::move(options.onTap);
    o.tapScrollToTop = options.tapScrollToTop;
    o.titleWidget = options.titleWidget;
    o.withDivider = options.withDivider;
    o.scrollArea = options.scrollArea;
    return DVAppBar::build(std::move(o), parent);
}
