/*
 * Paints a row of chips with the shared chip functions, without a child widget for each tag.
 * chipRects() holds the geometry for both uses: sizeHint() calls it with a width too large to
 * matter, paintEvent() with the real one.
 */
#include "ui/tags/tags_layout_tiny.h"

#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

TagChipOptions tinyChip()
{
    TagChipOptions o;
    o.size = 1;
    o.style = 2;
    return o;
}

} // namespace

TagsLayoutTiny::TagsLayoutTiny(std::optional<QList<Tag>> tags, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tags_layout_tiny"));
    setTags(std::move(tags));
}

void TagsLayoutTiny::setTags(std::optional<QList<Tag>> tags)
{
    _tags = tags.value_or(QList<Tag>());
    updateGeometry();
    update();
}

QList<QRectF> TagsLayoutTiny::chipRects(double width) const
{
    QList<double> widths;
    double height = 0;
    for (Tag t : _tags) {
        const QSizeF s = tagChipSize(resolveTagChipLook(t.getTagColor(), tinyChip(), currentTheme()), t.name);
        widths << s.width();
        height = std::max(height, s.height());
    }
    // Wider chips give up space first: each gets at most an even share of
    // what the narrower ones leave.
    double available = width - kGap * _tags.size();
    QList<int> order(widths.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] < widths[b]; });
    QList<double> fitted = widths;
    // Goes from narrowest to widest. With widths 50, 20 and 60 in a row of 120, the gaps leave
    // 108: the 20 fits its share of 36, then the others get 44 each. The floor of zero covers rows
    // narrower than their gaps.
    for (int i = 0; i < order.size(); ++i) {
        const double share = std::max(0.0, available / double(order.size() - i));
        fitted[order[i]] = std::min(widths[order[i]], share);
        available -= fitted[order[i]];
    }
    QList<QRectF> rects;
    double x = 0;
    for (double w : std::as_const(fitted)) {
        rects << QRectF(x, 0, w, height);
        x += w + kGap;
    }
    return rects;
}

QSize TagsLayoutTiny::sizeHint() const
{
    if (_tags.isEmpty())
        return { 0, 0 };
    const QList<QRectF> rects = chipRects(1e6);
    // chipRects() reserves a gap for each chip, the last included. Without the extra gap here, a
    // row given exactly its hinted width would be 4 px short and shrink a chip.
    return QSizeF(rects.last().right() + kGap, rects.last().height()).toSize();
}

QSize TagsLayoutTiny::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the row, while the height stays that of a full chip.
    return { 0, sizeHint().height() };
}

void TagsLayoutTiny::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QList<QRectF> rects = chipRects(width());
    for (int i = 0; i < _tags.size() && i < rects.size(); ++i) {
        Tag t = _tags[i];
        paintTagChip(p, rects[i], resolveTagChipLook(t.getTagColor(), tinyChip(), currentTheme()), t.name);
    }
}
