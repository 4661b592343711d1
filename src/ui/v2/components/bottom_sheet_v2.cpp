/*
 * Opens second-generation bottom sheets, counts them while they are open, and builds their frame
 * of header and body card. Both ways of opening a sheet raise one shared count: the awaited one
 * lowers it when the coroutine ends, the route one when the content widget is destroyed. The frame
 * lays out its header and card once, and only the header's right slot is refilled later. Its
 * height follows the content but is capped at a share of the navigator's height. Most fills are
 * looked up in the current theme during painting, unless the caller gave a colour.
 */
#include "ui/v2/components/bottom_sheet_v2.h"

#include "generated/l10n/s/common.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/route_helpers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The new count is stored before either signal goes out, so a slot that reads state() or
// hasVisible() already sees it. Going from 0 to 1 emits both signals, from 1 to 2 only
// stateChanged, and setting the same value emits nothing.
void VisibleSheetV2CountNotifier::set(int count)
{
    count = std::max(0, count);
    if (count == _count)
        return;
    const bool had = hasVisible();
    _count = count;
    emit stateChanged(_count);
    if (had != hasVisible())
        emit hasVisibleChanged(hasVisible());
}

void VisibleSheetV2CountNotifier::show()
{
    set(_count + 1);
}

void VisibleSheetV2CountNotifier::hide()
{
    set(_count > 0 ? _count - 1 : 0);
}

void VisibleSheetV2CountNotifier::resetForTest()
{
    set(0);
}

VisibleSheetV2CountNotifier &visibleSheetV2CountProvider()
{
    static VisibleSheetV2CountNotifier notifier;
    return notifier;
}

bool hasVisibleSheetV2Provider()
{
    return visibleSheetV2CountProvider().hasVisible();
}

namespace {
// Lowers the count once, however the sheet's wait ends (value, none, or an
// exception while building).
struct SheetCountGuard {
    VisibleSheetV2CountNotifier *notifier;
    explicit SheetCountGuard(VisibleSheetV2CountNotifier *n)
        : notifier(n)
    {
        // Raised in the constructor and lowered in the destructor, so each guard changes the count
        // by one in both directions; copying is deleted because a copy would lower it twice.
        notifier->show();
    }
    ~SheetCountGuard() { notifier->hide(); }
    SheetCountGuard(const SheetCountGuard &) = delete;
    SheetCountGuard &operator=(const SheetCountGuard &) = delete;
};

OverlayOptions sheetOverlayOptions(const SheetV2Options &options, QWidget *content)
{
    // minHeightFactor counts only together with isOverHalf; otherwise no height range is set and
    // the factor is ignored.
    OverlayOptions o;
    o.routeName = options.routeName;
    if (options.isOverHalf)
        o.sheetHeightRange = std::pair(options.minHeightFactor.value_or(0.4), 0.9);
    // The sheet frame paints its own rounded surface.
    o.contentPaintsPanel = dynamic_cast<DVBottomSheetV2 *>(content) != nullptr;
    return o;
}
} // namespace

QCoro::Task<QVariant> showSheetV2(
    QWidget *context, std::function<QWidget *()> builder, SheetV2Options options)
{
    Navigator *nav = Navigator::of(context);
    if (!nav || !builder)
        co_return QVariant();
    // The guard lives in the coroutine frame, so the count stays up across the co_await below. It
    // is made before builder() runs, which means a builder that returns null or throws still
    // lowers the count again. The early return above happens before anything was counted.
    SheetCountGuard guard(&visibleSheetV2CountProvider());
    QWidget *content = builder();
    if (!content)
        co_return QVariant();
    const QVariant result
        = co_await showOverlay(context, OverlayKind::Sheet, content, sheetOverlayOptions(options, content));
    co_return result;
}

// The count rises as soon as the route is made, even if it is pushed later or not at all. Only the
// destruction of the content lowers it, so whoever drops an unused route must see that the content
// is deleted too.
Route *sheetV2Route(QWidget *content, const SheetV2Options &options)
{
    if (!content)
        return nullptr;
    VisibleSheetV2CountNotifier *count = &visibleSheetV2CountProvider();
    count->show();
    // The notifier is the context object, so the connection ends with it and the lambda can't run
    // on a dead pointer.
    QObject::connect(content, &QObject::destroyed, count, [count] { count->hide(); });
    return makeOverlayRoute(OverlayKind::Sheet, content, sheetOverlayOptions(options, content));
}

void paintClearIcon(QPainter &p, const QRectF &box, const QColor &color)
{
    // The cross of the 24-unit "clear" glyph: 5..19 on both axes.
    const double u = box.width() / 24.0;
    // Only the box's width sets the scale, so the box is expected to be square. For a width of 24
    // the strokes run from 6 to 18 with a pen 2 wide, and the square caps carry them half a pen
    // width further.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2 * u, Qt::SolidLine, Qt::SquareCap));
    const QPointF o = box.topLeft();
    p.drawLine(o + QPointF(6 * u, 6 * u), o + QPointF(18 * u, 18 * u));
    p.drawLine(o + QPointF(18 * u, 6 * u), o + QPointF(6 * u, 18 * u));
    p.restore();
}

SheetCloseButtonStyle sheetCloseButtonStyle(bool plain, double iconSize, QMargins padding)
{
    const AppTheme &theme = currentTheme();
    SheetCloseButtonStyle s;
    s.plain = plain;
    s.iconSize = iconSize;
    s.padding = padding;
    s.fill = theme.color(ColorRole::SheetCloseBgV2);
    s.icon = theme.color(ColorRole::MainText);
    return s;
}

// The filled form is a fixed 26 × 26, whatever the icon size or padding. The plain form is the
// icon rounded up plus its padding: a 17 icon with 4 on each side gives 25 × 25.
QSize sheetCloseButtonSize(const SheetCloseButtonStyle &style)
{
    if (!style.plain)
        return { 26, 26 };
    const int s = int(std::ceil(style.iconSize));
    return { s + style.padding.left() + style.padding.right(),
        s + style.padding.top() + style.padding.bottom() };
}

void paintSheetCloseButton(QPainter &p, const SheetCloseButtonStyle &style, const QRectF &rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRectF iconBox;
    // The plain icon sits at the top left inside the padding and is not centred, so a larger rect
    // leaves the extra room to its right and below. The filled form centres both the square and
    // the icon in the rect.
    if (style.plain) {
        const QRectF inner = rect.marginsRemoved(QMarginsF(style.padding));
        iconBox = QRectF(inner.left(), inner.top(), style.iconSize, style.iconSize);
    } else {
        const QRectF square(rect.center().x() - 13, rect.center().y() - 13, 26, 26);
        QPainterPath path;
        path.addRoundedRect(square, 6, 6);
        p.fillPath(path, style.fill);
        iconBox = QRectF(square.center().x() - style.iconSize / 2, square.center().y() - style.iconSize / 2,
            style.iconSize, style.iconSize);
    }
    paintClearIcon(p, iconBox, style.icon);
    p.restore();
}

DVSheetCloseButton::DVSheetCloseButton(SheetCloseButtonStyle style, QWidget *parent)
    : DVTappable(parent)
    , _style(std::move(style))
{
    setSemantics(QStringLiteral("dv_bottom_sheet_close_button"), S::common_close());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] { closeRouteOf(this); });
}

void DVSheetCloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The style is built anew from the stored shape, so the colours kept in _style are not used
    // and a repaint picks up the current theme.
    paintSheetCloseButton(
        p, sheetCloseButtonStyle(_style.plain, _style.iconSize, _style.padding), QRectF(rect()));
}

FitTextLabel::FitTextLabel(QString text, double fontSize, int weight, ThemeColor color, QWidget *parent)
    : QWidget(parent)
    , _text(std::move(text))
    , _size(fontSize)
    , _weight(weight)
    , _color(color)
{
    setAccessibleName(_text);
    // Ignoring the hint horizontally lets a layout give the label less than its natural width; the
    // text then shrinks instead of pushing its neighbours away.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

double FitTextLabel::fittedFontSize() const
{
    const QFontMetricsF fm(TextStyle { _size, _weight, {} }.font());
    const double natural = fm.horizontalAdvance(_text);
    // Text that already fits keeps its size and is not enlarged. The second test also keeps an
    // empty text, whose advance is 0, out of the division. A text 200 wide at size 17 in a label
    // 100 wide comes out at 8.5.
    if (natural <= width() || natural <= 0)
        return _size;
    return _size * width() / natural;
}

QSize FitTextLabel::sizeHint() const
{
    const QFontMetricsF fm(TextStyle { _size, _weight, {} }.font());
    return { int(std::ceil(fm.horizontalAdvance(_text))), int(std::ceil(fm.height())) };
}

QSize FitTextLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void FitTextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double fitted = fittedFontSize();
    QFont f = TextStyle { _size, _weight, {} }.font();
    const double scale = fitted / _size;
    p.setPen(_color ? _color(currentTheme()) : palette().color(QPalette::WindowText));
    p.setFont(f);
    // Scaling keeps the glyphs' proportions where a smaller pixel size
    // would round them.
    p.translate(0, height() * (1 - scale) / 2);
    p.scale(scale, scale);
    // The painter is scaled, so the rect's width is divided by the scale to cover the whole label
    // again. At scale 0.5 in a label 20 high, the line is drawn 10 high and the translation of 5
    // centres it.
    p.drawText(QRectF(0, 0, width() / scale, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
}

DVBottomSheetHeaderLoadingAction::DVBottomSheetHeaderLoadingAction(QWidget *parent)
    : DVHeaderActionV2(parent)
{
    setObjectName(QStringLiteral("dv_bottom_sheet_header_loading"));
    // It stands where the actions were while their work runs: nothing to tap.
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(26, 26);
    auto *spinner = new ActivityIndicator(10, {}, this);
    spinner->setGeometry(3, 3, 20, 20);
}

namespace {
// The rounded panel behind the sheet's content. Font and palette are set on the card because child
// widgets inherit them, which gives plain text inside the body style. The layout takes the child
// over as a child of the card; a null child leaves the card empty.
class SheetBodyCard : public QWidget {
public:
    SheetBodyCard(std::optional<QColor> color, QWidget *child)
        : _color(color)
    {
        setObjectName(QStringLiteral("dv_bottom_sheet_body"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        const TextStyle body = currentTheme().text(TextRole::BodyMedium);
        setFont(body.font());
        bindThemePalette(this,
            { { QPalette::WindowText, textRoleColor(TextRole::BodyMedium) },
                { QPalette::Text, textRoleColor(TextRole::BodyMedium) } });
        if (child)
            l->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, _color.value_or(SheetV2Colors::sheetListV2Bg(currentTheme())));
    }

private:
    std::optional<QColor> _color;
};
} // namespace

// The options must be stored before the body runs, because titlePadding() and the header slot read
// them. The title block has the only stretch in the row, so it gets what the action slot leaves
// over and its labels shrink to that. The slot needs its layout before setHeaderActions() is
// called, since that method casts and fills it.
DVBottomSheetV2::DVBottomSheetV2(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("dv_bottom_sheet_v2"));
    const AppTheme &theme = currentTheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("dv_bottom_sheet_header"));
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    auto *titleBlock = new QWidget(_header);
    auto *titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(0, titlePadding(), 0, titlePadding());
    titles->setSpacing(2);
    _title = new FitTextLabel(_o.title, 17, 700, roleColor(ColorRole::MainText), titleBlock);
    _title->setObjectName(QStringLiteral("dv_bottom_sheet_title"));
    titles->addWidget(_title);
    if (_o.subtitle) {
        const TextStyle small = theme.text(TextRole::BodySmall);
        _subtitle = new FitTextLabel(
            *_o.subtitle, small.size, small.weight, roleColor(ColorRole::Hint), titleBlock);
        _subtitle->setObjectName(QStringLiteral("dv_bottom_sheet_subtitle"));
        titles->addWidget(_subtitle);
    }
    row->addWidget(titleBlock, 1);
    row->addSpacing(20);
    _actionSlot = new QWidget(_header);
    auto *slot = new QHBoxLayout(_actionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    row->addWidget(_actionSlot, 0, Qt::AlignVCenter);
    setHeaderActions(_o.headerActions);
    column->addWidget(_header);

    auto *cardWrap = new QHBoxLayout();
    cardWrap->setContentsMargins(10, 0, 10, 0);
    _card = new SheetBodyCard(_o.listColor, _o.child);
    cardWrap->addWidget(_card);
    column->addLayout(cardWrap);
    // Extra height (a fixed or minimum height) goes below the card.
    column->addStretch(1);
}

// Empties the slot and fills it again. The sheet owns what is in the slot: a widget missing from
// the new list is deleted, so after [A, B] a call with [B] destroys A and keeps B. Callers must
// not reuse an action they have left out.
void DVBottomSheetV2::setHeaderActions(QList<DVHeaderActionV2 *> actions)
{
    auto *slot = static_cast<QHBoxLayout *>(_actionSlot->layout());
    while (QLayoutItem *item = slot->takeAt(0)) {
        QWidget *w = item->widget();
        const bool kept = std::any_of(actions.begin(), actions.end(),
            [w](DVHeaderActionV2 *a) { return static_cast<QWidget *>(a) == w; });
        // Deletion is deferred because the call may come from the tap handler of the very button
        // being removed. Spacing items have no widget, hence the null test.
        if (w && !kept)
            w->deleteLater();
        // takeAt() hands over the layout item, and deleting it leaves its widget alone.
        delete item;
    }
    _o.headerActions = actions;
    if (actions.isEmpty()) {
        slot->addSpacing(4);
        slot->addWidget(new DVSheetCloseButton(sheetCloseButtonStyle(_o.plainClose, _o.closeIconSize,
                                                   _o.plainClose ? _o.closePadding : QMargins()),
                            _actionSlot),
            0, Qt::AlignVCenter);
        return;
    }
    for (DVHeaderActionV2 *action : std::as_const(actions)) {
        slot->addSpacing(8);
        // Reparenting hides a widget, so show() has to follow. It must not come first, or an
        // action without a parent would open as a window of its own.
        action->setParent(_actionSlot);
        slot->addWidget(action, 0, Qt::AlignVCenter);
        action->show();
    }
}

// The navigator's height counts only when the sheet sits inside it; otherwise the height of the
// sheet's own window is used.
double DVBottomSheetV2::screenHeight() const
{
    if (Navigator *nav = Navigator::of(this); nav && nav->isAncestorOf(this))
        return nav->height();
    return window() ? window()->height() : 0;
}

int DVBottomSheetV2::clampHeight(int height) const
{
    const double screen = screenHeight();
    if (screen <= 0)
        return height;
    // On a screen 800 high with factor 0.9 the limit is 720: content of 300 stays at 300 and
    // content of 900 becomes 720. With fixedHeight both bounds are 720, so the content no longer
    // matters. The factor must not be negative, as std::clamp needs the lower bound to be no
    // greater than the upper.
    const int maxH = int(std::lround(screen * _o.heightFactor));
    const int minH = _o.fixedHeight ? maxH : 0;
    return std::clamp(height, minH, maxH);
}

QSize DVBottomSheetV2::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    hint.setHeight(clampHeight(hint.height()));
    return hint;
}

// Content that wraps gets its height for this width, other content its plain hint; both go through
// the same limits as sizeHint().
int DVBottomSheetV2::heightForWidth(int width) const
{
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                : layout()->sizeHint().height();
    return clampHeight(h);
}

// Without this override the layout's minimum would apply, and the sheet could not be squeezed
// below the height of its content.
QSize DVBottomSheetV2::minimumSizeHint() const
{
    return { 0, 0 };
}

void DVBottomSheetV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath path;
    // Top corners rounded by 12, bottom corners square.
    path.addRoundedRect(r.adjusted(0, 0, 0, 12), 12, 12);
    // The rounded rect reaches 12 below the widget, so its lower arcs lie outside and the
    // intersection cuts them off.
    QPainterPath clip;
    clip.addRect(r);
    p.fillPath(
        path.intersected(clip), _o.headerColor.value_or(SheetV2Colors::sheetHeaderV2Bg(currentTheme())));
}
