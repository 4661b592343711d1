/*
 * Measures and paints tag chips. Options pass through resolveTagChipLook(), which settles colours
 * and sizes against one theme, and the resulting look feeds both tagChipSize() and paintTagChip(),
 * so the two use the same font and padding. TagWidget stores a function that builds the look
 * instead of a finished look, and calls it whenever it measures or paints; the current theme is
 * therefore picked up each time.
 */
#include "ui/tags/tag_widget.h"
#include "bean/tag_color.h"

#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TagChipSizeStyle tagChipSizeStyle(int size)
{
    switch (size) {
    case 1:
        return { 10, QMargins(4, 1, 4, 1), 4 };
    case 3:
        return { 14, QMargins(10, 5, 10, 5), 8 };
    default:
        return { 13, QMargins(8, 3, 8, 3), 6 };
    }
}

namespace {

QColor withOpacity(QColor c, double opacity)
{
    // Scales the alpha the colour already has: one at 50% with opacity 0.12 ends at 6%.
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace

TagChipLook resolveTagChipLook(std::optional<QColor> tagColor, const TagChipOptions &o, const AppTheme &theme)
{
    const TagChipSizeStyle size = tagChipSizeStyle(o.size);
    TagChipLook look;
    look.radius = size.radius;
    look.padding = o.padding.value_or(size.padding);
    look.margin = o.margin.value_or(QMargins());
    look.fontSize = o.fontSize.value_or(size.fontSize);
    const QColor accent = theme.color(ColorRole::Secondary);
    // A tag without a colour of its own is drawn in the theme's secondary colour.
    const QColor color = tagColor.value_or(accent);
    switch (o.style) {
    case 1:
        look.text = color;
        look.background = withOpacity(theme.color(ColorRole::Hint), 0.12);
        break;
    case 2:
        look.text = color;
        look.background = withOpacity(color, 0.15);
        break;
    case 3:
        // Tests `tagColor`, not `color`: without a tag colour the fill is Secondary, and the text
        // has to be the one paired with it.
        look.text = tagColor ? theme.color(ColorRole::OnAccentV2) : theme.color(ColorRole::OnSecondary);
        look.background = color;
        break;
    case 4:
        look.text = color;
        look.border = withOpacity(color, o.outlineOpacity);
        break;
    default:
        look.text = theme.color(ColorRole::MainText);
        break;
    }
    return look;
}

QSizeF tagChipSize(const TagChipLook &look, const QString &text)
{
    const QFontMetricsF fm(TextStyle { look.fontSize, 400, {} }.font());
    const QMargins pad = look.padding + look.margin;
    // Rounding the text up keeps the total a whole number, so toSize() cannot round it down and
    // cause an ellipsis at the preferred width. A medium chip without margin and with 30.2 px of
    // text is 31 + 8 + 8 = 47 px wide.
    return { std::ceil(fm.horizontalAdvance(text)) + pad.left() + pad.right(),
        std::ceil(fm.height()) + pad.top() + pad.bottom() };
}

void paintTagChip(QPainter &p, const QRectF &rect, const TagChipLook &look, const QString &text)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = rect.marginsRemoved(QMarginsF(look.margin));
    QPainterPath shape;
    // A 1 px pen is centred on its path, so the path moves in by half a pixel to keep the whole
    // line inside the chip. Without a border the fill reaches the edge.
    const QRectF edge = look.border.isValid() ? chip.adjusted(0.5, 0.5, -0.5, -0.5) : chip;
    shape.addRoundedRect(edge, look.radius, look.radius);
    if (look.background.isValid())
        p.fillPath(shape, look.background);
    if (look.border.isValid()) {
        p.setPen(QPen(look.border, 1));
        p.drawPath(shape);
    }
    const QFont font = TextStyle { look.fontSize, 400, {} }.font();
    p.setFont(font);
    p.setPen(look.text);
    const QRectF inner = chip.marginsRemoved(QMarginsF(look.padding));
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, inner.width()));
    p.restore();
}

TagWidget::TagWidget(Tag tag, std::function<void(const Tag &)> onTap, TagChipOptions options, QWidget *parent)
    : DVTappable(parent)
    , _tag(std::move(tag))
    , _text(_tag.name)
{
    // Reads the colour from `_tag`, so it has to run after that member is set.
    setLook(options);
    setSemantics(QStringLiteral("tag_chip_") + _tag.id, _tag.name);
    // Read before the move below empties it.
    const bool tappable = bool(onTap);
    if (tappable)
        setOnTap([this, onTap = std::move(onTap)] { onTap(_tag); });
    setTappable(tappable);
}

TagWidget::TagWidget(
    QString text, QString identifier, LookBuilder look, std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
    , _text(std::move(text))
    , _look(std::move(look))
{
    setSemantics(identifier, _text);
    setTappable(bool(onTap));
    setOnTap(std::move(onTap));
}

void TagWidget::setLook(TagChipOptions options)
{
    const std::optional<QColor> color = tagColor(_tag);
    // The tag's colour and the options are captured by value now; only the theme is supplied
    // later, at each call.
    _look = [color, options](const AppTheme &theme) { return resolveTagChipLook(color, options, theme); };
}

void TagWidget::setChipOptions(TagChipOptions options)
{
    // A chip made from plain text holds a default Tag, and its empty id is what protects its
    // custom look from being replaced here.
    if (_tag.id.isEmpty())
        return;
    setLook(options);
    // Another size, padding or margin changes the size hint, so the layout is told as well as the
    // painter.
    updateGeometry();
    update();
}

void TagWidget::setTappable(bool tappable)
{
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // Without a tap action, mouse events pass through to the widget underneath, so a chip does not
    // block a clickable parent.
    setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
}

TagChipLook TagWidget::look() const
{
    return _look(currentTheme());
}

QSize TagWidget::sizeHint() const
{
    return tagChipSize(look(), _text).toSize();
}

QSize TagWidget::minimumSizeHint() const
{
    // A chip may shrink down to its ellipsis.
    const TagChipLook l = look();
    const QSizeF full = tagChipSize(l, QStringLiteral("…"));
    return full.toSize();
}

void TagWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintTagChip(p, QRectF(rect()), look(), _text);
    if (hasFocus()) {
        const TagChipLook l = look();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(currentTheme().color(ColorRole::Secondary), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The focus outline follows the chip without its margin, 1 px further in, so it stays
        // within the painted shape.
        p.drawRoundedRect(
            QRectF(rect()).marginsRemoved(QMarginsF(l.margin)).adjusted(1, 1, -1, -1), l.radius, l.radius);
    }
}
