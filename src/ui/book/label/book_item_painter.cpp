/*
 * Paints a book's cover tile and its label row with plain QPainter calls, so a delegate and a
 * standalone widget can share them. The caller fetches the picture through bookCoverImage and
 * hands it over in BookTile; a null picture selects the plain look. Ground and text colour are
 * settled first, then name, member count and marks are laid over them from fixed offsets within
 * the tile's rectangle. The painter's state is saved and restored around the drawing.
 */
#include "ui/book/label/book_item_painter.h"

#include "core/book/book_page_rules.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QFont fontOf(double size, int weight)
{
    TextStyle t;
    t.size = size;
    t.weight = weight;
    return t.font();
}

// Three dots standing one over the other.
void paintMoreMark(QPainter &p, const QRectF &box, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QPointF c = box.center();
    // Centres lie 5 above, on and 5 below the middle; with a radius of 1.8 the mark is 13.6 high.
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(c.x(), c.y() + i * 5), 1.8, 1.8);
}

// Two heads and shoulders: the member count's mark.
void paintGroupMark(QPainter &p, const QRectF &box, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The parts scale with the box height: 16 high gives a front head of radius 3.2 and a rear one
    // of 2.56, with the shoulders starting 8.64 below the top.
    const double r = box.height() / 5;
    p.drawEllipse(QPointF(box.left() + box.width() * 0.38, box.top() + r * 1.3), r, r);
    p.drawEllipse(QPointF(box.left() + box.width() * 0.72, box.top() + r * 1.5), r * 0.8, r * 0.8);
    QPainterPath body;
    body.addRoundedRect(
        QRectF(box.left() + 1, box.top() + r * 2.7, box.width() * 0.72, box.height() - r * 2.9), r, r);
    p.drawPath(body);
}
} // namespace

// Used both for drawing the mark and for hit testing in the grid, so both must pass the same tile
// rectangle. A tile 300 wide at the origin gives x 264 to 296 and y 4 to 36.
QRectF bookTileMoreRect(const QRectF &rect)
{
    return QRectF(rect.right() - 36, rect.top() + 4, 32, 32);
}

QImage bookCoverImage(const Book &book, QSize pixelSize)
{
    // An empty size, as before a widget is laid out, gives a null image, which paintBookTile draws
    // as a plain tile.
    if (book.isPureCover() || pixelSize.isEmpty())
        return {};
    return IconPixmapCache::instance().icon(book.getCover(), pixelSize);
}

void paintBookTile(QPainter &p, const QRectF &rect, const BookTile &tile)
{
    const AppTheme &theme = currentTheme();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = tile.large ? 12 : 8;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    QColor text;
    if (tile.book.isPureCover() || tile.cover.isNull()) {
        // The panel the tiles lie on is itself a card: a tile without a
        // picture takes the subtle ground and an edge, so it still shows.
        p.fillPath(shape, theme.color(ColorRole::SubtleBgV2));
        p.setPen(QPen(theme.color(ColorRole::DividerV2), 1));
        p.drawPath(shape);
        p.setPen(Qt::NoPen);
        text = theme.color(ColorRole::PrimaryTextV2);
    } else {
        p.setClipPath(shape);
        // Scaled to cover the tile: the middle of the picture.
        const QSizeF img = tile.cover.size();
        // The larger scale fills both directions and the clip cuts off the excess: a 400 x 400
        // picture in a 300 x 120 tile scales by 0.75 to 300 x 300, losing 90 above and below.
        const double scale = std::max(rect.width() / img.width(), rect.height() / img.height());
        const QSizeF drawn = img * scale;
        p.drawImage(QRectF(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height()),
            tile.cover);
        p.fillPath(shape, theme.color(ColorRole::HeaderCoverShadeV2));
        p.setClipping(false);
        text = theme.color(ColorRole::OnAccentV2);
    }
    const QString name = tile.book.name.value_or(QString());
    const bool shared = tile.book.membercount >= 2;
    const QFont nameFont = fontOf(16, 700);
    const double nameH = QFontMetricsF(nameFont).height();
    // The 20 is a gap of 4 plus the 16 high count row, so a shared book's name sits 10 higher than
    // a lone one.
    const double blockH = nameH + (shared ? 20 : 0);
    double y = rect.center().y() - blockH / 2;
    p.setFont(nameFont);
    p.setPen(text);
    // The 40 kept free on each side clears the "more" mark, which reaches 36 in from the right
    // edge, and keeps the name centred.
    p.drawText(QRectF(rect.left() + 40, y, rect.width() - 80, nameH), Qt::AlignCenter,
        QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, rect.width() - 80));
    if (shared) {
        y += nameH + 4;
        const QFont small = fontOf(12, 400);
        const QString count = QString::number(tile.book.membercount);
        // Mark, gap and digits are measured together so that they are centred as one group.
        const double w = 16 + 2 + QFontMetricsF(small).horizontalAdvance(count);
        const double x = rect.center().x() - w / 2;
        paintGroupMark(p, QRectF(x, y, 16, 16), text);
        p.setFont(small);
        p.drawText(QRectF(x + 18, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter, count);
    }
    if (tile.withMore) {
        QColor more = text;
        more.setAlphaF(0.8f);
        paintMoreMark(p, bookTileMoreRect(rect), more);
    }
    if (tile.current)
        paintCheckCircle(
            p, QRectF(rect.right() - 30, rect.bottom() - 30, 20, 20), theme.color(ColorRole::Secondary));
    p.restore();
}

// Draws from left to right, each label's returned width moving x on; the result is the total
// distance moved, or 0 when nothing was drawn.
double paintBookLabels(QPainter &p, QPointF topLeft, const Book &book)
{
    const AppTheme &theme = currentTheme();
    const AssetRowStyle style = assetRowStyle(theme);
    double x = topLeft.x();
    for (const AssetListLabel &label : BookPageRules::labelsOf(book))
        x += paintAssetLabel(p, QPointF(x, topLeft.y()), label, style);
    if (const auto members = BookPageRules::memberText(book)) {
        const QFont f = fontOf(12, 400);
        p.save();
        p.setFont(f);
        p.setPen(theme.color(ColorRole::SecondaryTextV2));
        const double w = QFontMetricsF(f).horizontalAdvance(*members);
        p.drawText(QRectF(x, topLeft.y() - 1, w + 2, QFontMetricsF(f).height()), Qt::AlignLeft, *members);
        p.restore();
        x += w;
    }
    return x - topLeft.x();
}
