/*
 * Paints one chooser row from a ChooserRow value and keeps no state between calls. The icon goes
 * in at the left, the mark and the trailing text are laid from the right edge inwards, and the
 * title with its optional second line gets the width that remains. The running edges `left` and
 * `right` hand the free space from one block to the next, so the blocks must stay in this order.
 */
#include "ui/chooser/chooser_row_painter.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QPainter>

namespace {
constexpr int kPaddingH = kChooserRowPadding;
constexpr int kIcon = kChooserRowIcon;
constexpr int kGap = 12;
constexpr double kMark = 20;
} // namespace

void paintChooserRow(QPainter &p, const QRect &rect, const ChooserRow &row)
{
    const AppTheme &theme = currentTheme();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (row.divider)
        paintDivider(p, rect, theme);
    int left = rect.left() + kPaddingH;
    int right = rect.right() - kPaddingH;
    IconPixmapCache::Badge b;
    b.path = row.icon;
    b.letter = row.title.left(1);
    b.size = kIcon;
    b.background = theme.color(ColorRole::Canvas);
    b.foreground = theme.color(ColorRole::Secondary);
    // The badge is made for the pixel ratio of the target device; a painter without a device
    // counts as 1.0.
    b.dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    b.photo = row.picture;
    const QImage badge = IconPixmapCache::instance().badge(b);
    p.drawImage(QRectF(left, rect.center().y() - kIcon / 2.0, kIcon, kIcon), badge);
    left += kIcon + kGap;
    if (row.mark != ChooserRow::Mark::none) {
        const QRectF box(right - kMark, rect.center().y() - kMark / 2, kMark, kMark);
        const QColor accent = theme.color(ColorRole::Secondary);
        if (row.selected) {
            paintCheckCircle(p, box, accent);
        } else {
            p.setPen(QPen(theme.color(ColorRole::Hint), 1.5));
            p.setBrush(Qt::NoBrush);
            if (row.mark == ChooserRow::Mark::radio)
                p.drawEllipse(box.adjusted(2, 2, -2, -2));
            else
                p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 4, 4);
        }
        // For a row from x 0 and 300 wide, `right` starts at 287, the mark takes 267 to 287, and
        // the next block must end at 255.
        right -= int(kMark) + kGap;
    }
    const TextStyle &body = theme.text(TextRole::BodyMedium);
    if (!row.trailing.isEmpty()) {
        const QFontMetrics fm(body.font());
        const int w = fm.horizontalAdvance(row.trailing);
        p.setFont(body.font());
        p.setPen(body.color);
        p.drawText(
            QRect(right - w, rect.top(), w, rect.height()), Qt::AlignRight | Qt::AlignVCenter, row.trailing);
        right -= w + kGap;
    }
    // A long trailing text can push `right` past `left`; the width then stays 0 instead of turning
    // negative.
    const QRect text(left, rect.top(), std::max(0, right - left), rect.height());
    const QFontMetrics tm(body.font());
    p.setFont(body.font());
    p.setPen(body.color);
    if (row.subTitlePainter || (row.subTitle && !row.subTitle->isEmpty())) {
        const TextStyle &small = theme.text(TextRole::BodySmall);
        const QFontMetrics sm(small.font());
        // Both lines are centred as one block: with heights 20 and 16 around a centre of 30, the
        // title starts at 12 and the second line at 32.
        const int top = text.center().y() - (tm.height() + sm.height()) / 2;
        p.drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(row.title, Qt::ElideRight, text.width()));
        if (row.subTitlePainter) {
            // The callback wins when `subTitle` is set too, and it starts with the title's font
            // and pen still on the painter.
            row.subTitlePainter(p, QPointF(text.left(), top + tm.height() + 2));
        } else {
            p.setFont(small.font());
            p.setPen(small.color);
            p.drawText(QRect(text.left(), top + tm.height(), text.width(), sm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(*row.subTitle, Qt::ElideRight, text.width()));
        }
    } else {
        p.drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(row.title, Qt::ElideRight, text.width()));
    }
    p.restore();
}
