/*
 * Measures and paints the right-hand side of a detail row: the value, the lines under it and an
 * optional flag chip, stacked downwards. height() and paint() walk the same stack with the same
 * fonts, gaps and wrap width, so a change to one has to be made in the other, or text is cut off
 * or runs into the next row.
 */
#include "ui/billpreview/bill_preview_value_column.h"

#include "ui/theme/theme_state.h"

#include <QFontMetrics>
#include <QPainter>

namespace bill_preview_value {
namespace {
constexpr int kLineGap = 4;
} // namespace

TextStyle labelStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 14;
    s.color = themeColor(ColorRole::SubtitleText);
    return s;
}

QFont flagFont()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.size = 11;
    return s.font();
}

int height(const BillPreviewContent::Row &row, int width, const BillPreviewValueLook &look)
{
    const QFontMetrics value(look.value.font());
    // The 10000 is only headroom: wrapping follows the width, and the measured rectangle gives the
    // height really used.
    int h = value.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, row.value).height();
    const QFontMetrics line(look.line.font());
    for (const QString &l : row.lines)
        h += kLineGap + line.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, l).height();
    if (row.flagText)
        h += kLineGap + QFontMetrics(flagFont()).height() + 4;
    return h;
}

void paint(
    QPainter &p, const BillPreviewContent::Row &row, const QRect &column, const BillPreviewValueLook &look)
{
    p.setFont(look.value.font());
    p.setPen(look.value.color);
    QRect box(column.left(), column.top(), column.width(), 10000);
    QRect used = p.fontMetrics().boundingRect(box, Qt::AlignRight | Qt::TextWordWrap, row.value);
    p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, row.value);
    // QRect::bottom() is the last pixel row inside the rectangle, so one more is the first free
    // one: text from 0 with height 20 ends at 19, y becomes 20 and the next line starts at 24.
    int y = used.bottom() + 1;
    p.setFont(look.line.font());
    p.setPen(look.line.color);
    for (const QString &l : row.lines) {
        y += kLineGap;
        box = QRect(column.left(), y, column.width(), 10000);
        used = p.fontMetrics().boundingRect(box, Qt::AlignRight | Qt::TextWordWrap, l);
        p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, l);
        y = used.bottom() + 1;
    }
    if (row.flagText) {
        y += kLineGap;
        p.setFont(flagFont());
        const QFontMetrics fm(p.font());
        const int chipWidth = fm.horizontalAdvance(*row.flagText) + 12;
        // Uses left + width because QRect::right() lies one pixel short of it.
        const QRectF chip(column.left() + column.width() - chipWidth, y, chipWidth, fm.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(look.flagFill);
        p.drawRoundedRect(chip, look.flagRadius, look.flagRadius);
        p.setPen(look.flagText);
        p.drawText(chip, Qt::AlignCenter, *row.flagText);
    }
}
} // namespace bill_preview_value
