/*
 * Provides a fixed-size button whose icon is drawn with painter calls instead of loaded from an
 * image. The button keeps only its glyph and size and repaints when the glyph or the theme
 * changes, while paintAssetGlyph does the drawing and can be used with any painter.
 */
#include "ui/asset/preview/asset_glyph_button.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>
#include <QPainterPath>

AssetGlyphButton::AssetGlyphButton(
    Glyph glyph, int size, const QString &identifier, const QString &tip, QWidget *parent)
    : DVTappable(parent)
    , _glyph(glyph)
    , _size(size)
{
    setSemantics(identifier, tip);
    setToolTip(tip);
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void AssetGlyphButton::setGlyph(Glyph glyph)
{
    _glyph = glyph;
    update();
}

void AssetGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colours are looked up at each paint, so a theme change needs no more than the update
    // connected in the constructor.
    const QColor color
        = _glyph == Glyph::Help ? tertiaryTextColorV2(currentTheme()) : primaryTextColorV2(currentTheme());
    paintAssetGlyph(p, _glyph, QRectF(rect()).adjusted(1, 1, -1, -1), color);
}

// All measures are fractions of the box's width, heights included, so the box should be square.
// The painter's state is restored at the end.
void paintAssetGlyph(QPainter &p, AssetGlyphButton::Glyph glyph, const QRectF &box, const QColor &color)
{
    using G = AssetGlyphButton::Glyph;
    p.save();
    const double w = box.width();
    // The stroke grows with the icon but stays at least 1.2 wide: a box of 28 gives 2, while one
    // of 14 would give 1 and gets 1.2.
    QPen pen(color, std::max(1.2, w / 14));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    switch (glyph) {
    case G::EyeOpen:
    case G::EyeClosed: {
        QPainterPath eye;
        eye.moveTo(box.left() + w * 0.08, c.y());
        eye.quadTo(c.x(), box.top() + w * 0.05, box.right() - w * 0.08, c.y());
        eye.quadTo(c.x(), box.bottom() - w * 0.05, box.left() + w * 0.08, c.y());
        p.drawPath(eye);
        if (glyph == G::EyeOpen)
            p.drawEllipse(c, w * 0.13, w * 0.13);
        else
            p.drawLine(QPointF(box.left() + w * 0.18, box.bottom() - w * 0.18),
                QPointF(box.right() - w * 0.18, box.top() + w * 0.18));
        break;
    }
    case G::Add:
        p.drawLine(QPointF(c.x(), box.top() + w * 0.2), QPointF(c.x(), box.bottom() - w * 0.2));
        p.drawLine(QPointF(box.left() + w * 0.2, c.y()), QPointF(box.right() - w * 0.2, c.y()));
        break;
    case G::More:
        // The dots are filled shapes, so the stroke set above is switched off.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x() + i * w * 0.28, c.y()), w * 0.08, w * 0.08);
        break;
    case G::Refresh: {
        const QRectF ring = box.adjusted(w * 0.2, w * 0.2, -w * 0.2, -w * 0.2);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at 60 degrees and runs 300, leaving the upper right open.
        p.drawArc(ring, 60 * 16, 300 * 16);
        // This is the arc's starting point: cos 60 is 0.5, and (1 - sin 60) / 2 is about 0.067 of
        // the height. The two strokes form the arrow head there.
        const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.067);
        p.drawLine(tip, tip + QPointF(-w * 0.14, -w * 0.05));
        p.drawLine(tip, tip + QPointF(-w * 0.02, w * 0.15));
        break;
    }
    case G::Help: {
        const QRectF ring = box.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1);
        p.drawEllipse(ring);
        QFont f = p.font();
        f.setPixelSize(int(w * 0.6));
        f.setBold(true);
        p.setFont(f);
        p.drawText(ring, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    p.restore();
}
