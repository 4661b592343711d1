/*
 * Shared drawing and building helpers for cards, option rows, dividers, amounts, round icons,
 * progress bars and sheets. Most are free functions that take the theme as an argument; a few read
 * the active theme themselves. Card helpers first build a plain description, which `paintCardBg`
 * later fills along the outline from `roundedPath`. The one piece of state kept here is the source
 * of the money-colour switch, which the short form of `getBillColor` asks on each call.
 * `showSheet` is a coroutine that picks between a dialog and a bottom sheet and finishes when that
 * overlay does.
 */
#include "ui/base/ui_base.h"

#include "ui/base/fab_button.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/v2/styles/kit_styles.h"
#include "ui/widget/dialog/dv_dialog_react.h"

#include "generated/l10n/s/a11.h"
#include "generated/l10n/s/a11y.h"
#include "responsive/responsive.h"
#include "ui/base/animations.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QUrl>

#include <algorithm>

// When both flags are set, `onlyTop` wins; with neither, all four corners are rounded.
CornerRadii buildRoundCorner(bool onlyBottom, bool onlyTop, double size)
{
    if (onlyTop)
        return { size, size, 0, 0 };
    if (onlyBottom)
        return { 0, 0, size, size };
    return { size, size, size, size };
}

// Runs clockwise from the top left. Qt measures arc angles counter-clockwise, hence the sweeps of
// -90. For a 100 × 40 rectangle at the origin with a top right radius of 8, the line stops at x =
// 92 and the arc, in the box from 84 to 100, ends at (100, 8). A radius of 0 skips the arc and
// leaves a square corner. The radii are not limited here, so two that share an edge must fit its
// length together.
QPainterPath roundedPath(const QRectF &r, const CornerRadii &c)
{
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    if (c.topRight > 0)
        path.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    if (c.bottomRight > 0)
        path.arcTo(QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight,
                       2 * c.bottomRight),
            0, -90);
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    if (c.bottomLeft > 0)
        path.arcTo(
            QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + c.topLeft);
    if (c.topLeft > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

// The colour is filled in even when a gradient is given; `paintCardBg` then ignores it. With
// `supportRound` off the radii are all 0, whatever the corner options say.
CardBg buildCardBg(const AppTheme &theme, const CardBgOptions &o)
{
    CardBg bg;
    bg.radii = o.supportRound ? buildRoundCorner(o.onlyBottom, o.onlyTop, o.cornerSize) : CornerRadii {};
    bg.gradient = o.gradient;
    bg.color = o.bgColor.value_or(theme.color(ColorRole::Surface));
    return bg;
}

// An empty `bgColor` is passed on as empty, so the card takes the theme's surface colour.
CardBg buildCardBgRoundTop(const AppTheme &theme, std::optional<QColor> bgColor)
{
    CardBgOptions o;
    o.bgColor = bgColor;
    o.onlyTop = true;
    return buildCardBg(theme, o);
}

CardBg buildCardBgRoundBottom(const AppTheme &theme)
{
    CardBgOptions o;
    o.onlyBottom = true;
    return buildCardBg(theme, o);
}

// The painter's state is saved and restored, so antialiasing does not leak into what the caller
// draws next.
void paintCardBg(QPainter &p, const QRectF &rect, const CardBg &bg)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = roundedPath(rect, bg.radii);
    if (bg.gradient)
        p.fillPath(path, QBrush(*bg.gradient));
    else
        p.fillPath(path, bg.color);
    p.restore();
}

OptionShape buildOptionBg(double corner)
{
    return { { corner, corner, corner, corner }, std::nullopt };
}
OptionShape buildOptionBgTop(std::optional<QPen> side)
{
    return { { 8, 8, 0, 0 }, side };
}
OptionShape buildOptionBgBottom()
{
    return { { 0, 0, 8, 8 }, std::nullopt };
}
// The radii go top left, top right, bottom left, bottom right, so the first and third are the two
// left corners.
OptionShape buildOptionBgLeft()
{
    return { { 8, 0, 8, 0 }, std::nullopt };
}
OptionShape buildOptionBgRight()
{
    return { { 0, 8, 0, 8 }, std::nullopt };
}

void paintDivider(
    QPainter &p, const QRectF &rect, const AppTheme &theme, bool bottomOrTop, std::optional<double> width)
{
    const double w = width.value_or(theme.dividerThickness());
    // The line lies inside the rectangle: with its bottom at 50 and a width of 1, it covers 49 to
    // 50.
    const double y = bottomOrTop ? rect.bottom() - w : rect.top();
    p.fillRect(QRectF(rect.left(), y, rect.width(), w), theme.color(ColorRole::Divider));
}

namespace {
// Shared by the whole program and empty until `setMoneyColorFlagSource` is called.
std::function<bool()> moneyColorFlagSource;

const QRgb kRed = 0xFFEB595E, kRedDark = 0xFF99393D;
QString sheetScrimLabel()
{
    return S::a11y_dismiss_sheet();
}

const QRgb kGreen = 0xFF25B87A, kGreenDark = 0xFF1A8256;
} // namespace

// Replaces the previous source; an empty function brings back the default of on. Nothing is
// repainted here, so the new source shows when a colour is next asked for.
void setMoneyColorFlagSource(std::function<bool()> source)
{
    moneyColorFlagSource = std::move(source);
}

// Types fall into groups that share a colour, and only the first two groups swap with
// `moneyColorFlag`: type 0 is red and type 1 green when it is on, the reverse when it is off.
// `theme` serves only the types not listed, which take its body text colour; the shades of the
// others depend on `isDark` alone, so the caller must keep the two in step.
QColor getBillColor(int billType, bool isDark, bool moneyColorFlag, const AppTheme &theme)
{
    const QColor red = QColor::fromRgba(isDark ? kRedDark : kRed);
    const QColor green = QColor::fromRgba(isDark ? kGreenDark : kGreen);
    switch (billType) {
    case 0:
    case 7:
    case 10:
        return moneyColorFlag ? red : green;
    case 1:
    case 6:
    case 11:
        return moneyColorFlag ? green : red;
    case 4:
    case 9:
        return QColor::fromRgba(0xFF757575);
    case 5:
    case 21:
    case 22:
        return QColor::fromRgba(isDark ? 0xFF1F78CC : 0xFF2E98FF);
    case 20:
        return QColor::fromRgba(isDark ? 0xFF757575 : 0xFF9E9E9E);
    default:
        return theme.text(TextRole::BodyLarge).color;
    }
}

// The switch is read anew on each call, so a change takes effect at the next paint. `isDark` is
// not taken from the active theme; a caller that leaves it out gets the light shades.
QColor getBillColor(int billType, bool isDark)
{
    const bool flag = moneyColorFlagSource ? moneyColorFlagSource() : true;
    return getBillColor(billType, isDark, flag, currentTheme());
}

bool isDarkTheme()
{
    return currentTheme().isDark();
}

// The result is lower case without a "#", and an opaque colour loses its alpha: 0xFFEB595E becomes
// "eb595e".
std::optional<QString> colorToHex(std::optional<QColor> color)
{
    if (!color)
        return std::nullopt;
    QString hex = QString::number(color->rgba(), 16);
    if (hex.size() == 8)
        hex = hex.mid(2);
    return hex;
}

// Six digits are taken as opaque, eight as alpha first: "#EB595E" loses its "#", gains "FF" and is
// read as 0xFFEB595E. Any other length gives no colour.
std::optional<QColor> hexToColor(std::optional<QString> text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString hex = *text;
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // Texts the system stored itself are always hexadecimal; anything else
    // is not a colour.
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(value);
}

TextStyle buildMoneyBoldText(double textSize)
{
    return TextStyle { textSize, 700, QColor() };
}

TextStyle buildHintTextStyle(
    const AppTheme &theme, std::optional<QColor> color, std::optional<double> fontSize)
{
    const TextStyle &small = theme.text(TextRole::BodySmall);
    // Without overrides the theme's style is returned whole, with its own weight; a single
    // override is enough to make the weight inherited.
    if (!color && !fontSize)
        return small;
    TextStyle s = small;
    s.color = color.value_or(small.color);
    s.size = fontSize.value_or(small.size);
    s.weight = -1; // inherited
    return s;
}

// The font is taken from the theme active at this call and is not set again here, while the colour
// is bound by role rather than as a fixed value.
QLabel *buildSheetTitle(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("sheet_title"));
    const TextStyle &style = currentTheme().text(TextRole::AppBarTitle);
    label->setFont(style.font());
    bindThemePalette(label, { { QPalette::WindowText, roleColor(ColorRole::MainText) } });
    label->setContentsMargins(16, 16, 16, 16);
    label->setWordWrap(false);
    return label;
}

// Paints the disc, then one thing on it, in this order: `iconData` if set, the `placeHolder`
// letter if there is no path, else the image. `iconData` is only borrowed and must stay valid
// during the call.
void paintCircleImage(QPainter &p, const QPointF &topLeft, const CircleImage &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(topLeft, QSizeF(c.size, c.size));
    p.setPen(Qt::NoPen);
    p.setBrush(c.background);
    p.drawEllipse(box);
    // With a size of 40 and 0.6, the inner box is 24 wide and sits 8 in from each side, and the
    // letter is set at 24 × 0.8 = 19.2. An image is asked for in device pixels, 48 × 48 at a ratio
    // of 2, but drawn into the 24 box, so it stays sharp.
    const double inner = c.size * c.iconPercent;
    const QRectF innerBox(box.center().x() - inner / 2, box.center().y() - inner / 2, inner, inner);
    if (c.iconData) {
        c.iconData->paint(&p, innerBox.toRect());
    } else if (c.imagePath.isEmpty()) {
        TextStyle style { inner * 0.8, 800, c.foreground };
        p.setFont(style.font());
        p.setPen(c.foreground);
        p.drawText(box, Qt::AlignCenter, c.placeHolder);
    } else {
        // Decoded once per source, size and tint; until a network image is
        // downloaded only the circle shows, and the view repaints on `ready`.
        const QImage img = IconPixmapCache::instance().icon(
            c.imagePath, (innerBox.size() * p.device()->devicePixelRatioF()).toSize(), c.foreground);
        if (!img.isNull())
            p.drawImage(innerBox, img);
    }
    p.restore();
}

QWidget *buildFabButton(std::function<void()> onPressed, std::function<void()> onTooltipShown,
    const QString &tooltip, QWidget *parent)
{
    return new FabButton(std::move(onPressed), std::move(onTooltipShown), tooltip, parent);
}

QWidget *buildArrowIndicator(QWidget *parent)
{
    // No colour of its own: the hint colour is read at paint time, so a theme switch reaches it.
    return new ArrowIndicatorRightWidget(20.0, std::nullopt, true, parent);
}

void paintLinearPercent(
    QPainter &p, const QRectF &rect, const QColor &color, double value, const AppTheme &theme)
{
    const double v = std::clamp(value, 0.0, 1.0);
    const double r = rect.height() / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The clip matters for small values. In a 100 × 10 track, 0.02 gives a bar 2 wide, too narrow
    // for corners of 5, and its ends would stick out past the track's rounded end.
    QPainterPath clip;
    clip.addRoundedRect(rect, r, r);
    p.setClipPath(clip);
    QColor track = theme.color(ColorRole::Hint);
    // Scales the alpha the colour already has, so a hint colour that is partly transparent gets
    // fainter still.
    track.setAlphaF(track.alphaF() * 0.15);
    p.fillPath(clip, track);
    const double w = rect.width() * v;
    if (w > 0) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(rect.left(), rect.top(), w, rect.height()), r, r);
        p.fillPath(bar, color);
    }
    p.restore();
}

// An error outranks focus, so a focused field with an error keeps the error colour.
QColor accountInputBorderColor(const AppTheme &theme, bool isError, bool isFocus)
{
    if (isError)
        return theme.color(ColorRole::Error);
    if (isFocus) {
        QColor c = theme.color(ColorRole::Secondary);
        c.setAlphaF(0.6);
        return c;
    }
    return theme.isDark() ? theme.color(ColorRole::Hint) : theme.color(ColorRole::Divider);
}

QString buildSemanticsSwitchText(const QString &text, bool on)
{
    return text + QStringLiteral(" ") + (on ? S::a11y_switch_on() : S::a11y_switch_off())
        + QStringLiteral(" ") + S::a11_double_click_to_toggle();
}

// The order counts: a landscape window that also passes as desktop gets 3.0, because that test
// comes first.
double getChartRatio(QSizeF window)
{
    if (Responsive::isDesktop(window))
        return 3.0;
    if (Responsive::isTablet(window))
        return 3.2;
    if (Responsive::isLandscape(window))
        return 3.2;
    return 16.0 / 9.0;
}

void commonScrollToTop(QAbstractScrollArea *area)
{
    if (!area || !area->verticalScrollBar())
        return;
    // The animation outlasts this call, and the view may be destroyed meanwhile; the guarded
    // pointer turns later steps into no-ops.
    QPointer<QScrollBar> bar = area->verticalScrollBar();
    Animations::run(bar, bar->value(), bar->minimum(), 1000, QEasingCurve::OutCirc, [bar](double v) {
        if (bar)
            bar->setValue(qRound(v));
    });
}

// `from` is used to find the navigator and as the starting point of the overlay. The caller gives
// up `content` in every case and must not delete it afterwards.
QCoro::Task<> showSheet(QWidget *from, QWidget *content, SheetOptions options)
{
    Navigator *nav = Navigator::of(from);
    // With no navigator there is nothing to show the content in, so it is deleted here rather than
    // leaked, and the task completes at once.
    if (!nav) {
        delete content;
        co_return;
    }
    const QSizeF window = QSizeF(nav->window()->size());
    OverlayOptions o;
    o.routeName = options.routeName;
    // On this path only `routeName` and `content` are used; `roundCorner`, `isFullHeight` and
    // `backgroundColor` have no effect on a dialog.
    if (options.showAsDialog || Responsive::isDesktop(window)) {
        // The content is the whole body of the shared dialog frame, without padding.
        DVDialogReact::Options frame;
        frame.content = content;
        frame.padding = QMargins();
        o.dismissible = true;
        o.contentPaintsPanel = true;
        co_await showOverlay(from, OverlayKind::Dialog, new DVDialogReact(frame), o);
        co_return;
    }
    o.radius = options.roundCorner ? KitStyles::kSheetRadius : 0;
    // Only a full-height sheet sets a range; otherwise the field keeps the default from
    // `OverlayOptions`.
    if (options.isFullHeight)
        o.sheetHeightRange = std::pair(0.4, 0.9);
    o.scrimLabel = sheetScrimLabel();
    o.panelColor = options.backgroundColor;
    co_await showOverlay(from, OverlayKind::Sheet, content, o);
}
