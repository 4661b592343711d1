/*
 * Draws a floating, shadowed bar and the pill-shaped actions that sit in it. An item derives its
 * fill and its text colour from one base colour, and while loading it shows a spinner, driven by a
 * timer that advances a phase and repaints. The bar places its items in one row with equal stretch
 * inside its padding and transparent margin, paints its background through a free function, and
 * accepts the presses and releases that reach it.
 */
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// More than half the item height of 40, so Qt limits the vertical radius to 20 and the ends have
// no straight side.
constexpr double kItemRadius = 26;
constexpr double kBarRadius = 32;
constexpr int kItemHeight = 40;
constexpr double kIconSize = 20;
constexpr double kIconGap = 10;

QFont labelFont()
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 13;
    s.weight = 500;
    return s.font();
}
} // namespace

FloatingPillActionItemV2::FloatingPillActionItemV2(Options options, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(options))
{
    setSemantics(
        _o.semanticsIdentifier.isEmpty() ? QStringLiteral("floating_pill_action") : _o.semanticsIdentifier,
        _o.label);
    setText(_o.label);
    setOnTap(_o.onTap);
    setFixedHeight(kItemHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Twelve phases of 80 ms make one spinner cycle of 960 ms.
    _spin.setInterval(80);
    connect(&_spin, &QTimer::timeout, this, [this] {
        _phase = (_phase + 1) % 12;
        update();
    });
    if (_o.loading)
        _spin.start();
}

void FloatingPillActionItemV2::setLoading(bool loading)
{
    // Only the face changes; the tap callback stays installed. The phase is kept, so the spinner
    // resumes where it stopped.
    _o.loading = loading;
    if (loading)
        _spin.start();
    else
        _spin.stop();
    update();
}

QColor FloatingPillActionItemV2::baseColor() const
{
    return _o.color.value_or(currentTheme().color(ColorRole::Secondary));
}

QColor FloatingPillActionItemV2::fillColor() const
{
    return _o.highlighted ? baseColor() : colorWithOpacity(baseColor(), 0.08);
}

QColor FloatingPillActionItemV2::contentColor() const
{
    return _o.highlighted ? QColor(Qt::white) : baseColor();
}

QSize FloatingPillActionItemV2::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    // An icon takes 20 plus a gap of 10: a 50 wide label with an icon hints 30 + 50 + 24 = 104.
    const int icon = _o.icon.isNull() ? 0 : int(kIconSize + kIconGap);
    return { icon + fm.horizontalAdvance(_o.label) + 24, kItemHeight };
}

void FloatingPillActionItemV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kItemRadius, kItemRadius);
    p.setClipPath(shape);
    p.fillPath(shape, fillColor());
    const QColor fg = contentColor();
    const QPointF c = QRectF(rect()).center();
    if (_o.loading) {
        paintActivityIndicator(p, c, 9, _phase, fg);
        return;
    }
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double textW = fm.horizontalAdvance(_o.label);
    const double iconW = _o.icon.isNull() ? 0 : kIconSize + kIconGap;
    // Icon and label are centred as one group: in a 120 wide item with a 50 wide label, x starts
    // at 60 - 40 = 20 and the text at 50.
    double x = c.x() - (iconW + textW) / 2;
    if (!_o.icon.isNull()) {
        const QRectF box(x, c.y() - kIconSize / 2, kIconSize, kIconSize);
        QPixmap pm = _o.icon.pixmap(QSize(int(kIconSize), int(kIconSize)), devicePixelRatioF());
        // Icons take the content colour.
        QPainter tint(&pm);
        // SourceIn keeps the icon's alpha and replaces its colour, so the icon's shape is all that
        // counts.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), fg);
        // The inner painter has to let go of the pixmap before the pixmap is drawn.
        tint.end();
        p.drawPixmap(box.toRect(), pm);
        x += iconW;
    }
    p.setFont(font);
    p.setPen(fg);
    p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, _o.label);
}

void paintFloatingPillBar(QPainter &p, const QRectF &bar, bool dark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft shadow 10 below, blurred over about 22: rings of falling alpha.
    const double opacity = dark ? 0.28 : 0.14;
    const int steps = 11;
    // The widest ring comes first and the narrower ones lie over it, so the darkness adds up
    // towards the bar. In the light theme the alpha runs from about 0.002 at i = 11 to about 0.020
    // at i = 1.
    for (int i = steps; i >= 1; --i) {
        const double spread = i * 1.0;
        QColor c(0, 0, 0);
        c.setAlphaF(opacity / steps * 1.6 * (1.0 - double(i - 1) / steps));
        p.setBrush(c);
        const QRectF r = bar.translated(0, 10).adjusted(-spread, -spread, spread, spread);
        p.drawRoundedRect(r, kBarRadius + spread, kBarRadius + spread);
    }
    p.setBrush(dark ? QColor(0xFF24262D) : cardBgColorV2(currentTheme()));
    p.drawRoundedRect(bar, kBarRadius, kBarRadius);
    p.restore();
}

FloatingPillActionBarV2::FloatingPillActionBarV2(QList<QWidget *> items, QMargins margin, QWidget *parent)
    : QWidget(parent)
    , _margin(margin)
{
    setObjectName(QStringLiteral("floating_pill_action_bar"));
    auto *row = new QHBoxLayout(this);
    // With the default margin the contents are inset by 24, 16, 24 and 32.
    row->setContentsMargins(_margin + QMargins(kPadding, kPadding, kPadding, kPadding));
    row->setSpacing(kGap);
    for (QWidget *item : items) {
        // An ignored width hint leaves the equal stretch to decide, so a long label gets no more
        // room than a short one. The vertical policy is kept.
        item->setSizePolicy(QSizePolicy::Ignored, item->sizePolicy().verticalPolicy());
        row->addWidget(item, 1);
    }
}

QRect FloatingPillActionBarV2::barRect() const
{
    return rect().marginsRemoved(_margin);
}

void FloatingPillActionBarV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFloatingPillBar(p, QRectF(barRect()), currentTheme().isDark());
}

void FloatingPillActionBarV2::mousePressEvent(QMouseEvent *e)
{
    // Taps on the bar or its margin stop here.
    e->accept();
}

// An ignored release would travel on to the parent widget, just as a press would.
void FloatingPillActionBarV2::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
}
