/*
 * Splits a text by font metrics at the point where its first line overflows, then turns the widths
 * of the parts into strike-through segments and paints them, without drawing the text.
 */
#include "ui/widget/compat/compat_line_through_text.h"

#include <QFontMetricsF>
#include <QPainter>

std::vector<QLineF> strikeThroughLines(
    const QString &text, const QFont &font, double maxWidth, QSizeF viewSize)
{
    const QFontMetricsF fm(font);
    const double all = fm.horizontalAdvance(text);
    QString first = text;
    // If even one character is too wide, this ends empty and the whole text counts as the rest.
    while (!first.isEmpty() && fm.horizontalAdvance(first) > maxWidth) {
        // One character at a time, never half of a surrogate pair.
        const qsizetype n = first.size();
        first.chop(n >= 2 && first[n - 1].isLowSurrogate() && first[n - 2].isHighSurrogate() ? 2 : 1);
    }
    const QString rest = text.mid(first.size());
    const double w1 = fm.horizontalAdvance(first);
    const double w2 = fm.horizontalAdvance(rest);
    const double h = viewSize.height();
    // With a height of 40, wrapped text gets lines at y 10 and 30, a single line at 20.
    if (all > maxWidth)
        return { QLineF(0, h / 4, w1, h / 4), QLineF(0, 3 * h / 4, w2, 3 * h / 4) };
    return { QLineF(0, h / 2, w1, h / 2) };
}

void paintStrikeThrough(QPainter &p, const QString &text, const QFont &font, double maxWidth, QSizeF viewSize,
    const QColor &color, double strokeWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    for (const QLineF &l : strikeThroughLines(text, font, maxWidth, viewSize))
        p.drawLine(l);
    p.restore();
}
