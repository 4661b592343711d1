#include "ui/base/fitted_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
QFont withPixels(QFont f, int px)
{
    f.setPixelSize(px);
    return f;
}

int pixelsOf(const QFont &f)
{
    if (f.pixelSize() > 0)
        return f.pixelSize();
    return int(std::lround(QFontMetricsF(f).height() * 0.75));
}

bool fitsTwoLines(const QFont &f, const QString &text, QSize box)
{
    const QFontMetrics fm(f);
    const QRect need
        = fm.boundingRect(QRect(0, 0, box.width(), 10000), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const int oneLine = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignHCenter, text).height();
    return need.width() <= box.width() && need.height() <= box.height() && need.height() <= 2 * oneLine;
}
} // namespace

FittedText fitText(const QFont &base, const QString &text, QSize box, int minPixels)
{
    const int start = pixelsOf(base);
    const int floor = std::min(start, minPixels);
    for (int px = start; px >= floor; --px) {
        const QFont f = px == start ? base : withPixels(base, px);
        if (QFontMetrics(f).horizontalAdvance(text) <= box.width())
            return { f, text, false, false };
    }
    // Words that share two lines, at the largest size that lets them.
    if (text.contains(QLatin1Char(' '))) {
        for (int px = start; px >= floor; --px) {
            const QFont f = px == start ? base : withPixels(base, px);
            if (fitsTwoLines(f, text, box))
                return { f, text, true, false };
        }
    }
    const QFont f = withPixels(base, floor);
    return { f, QFontMetrics(f).elidedText(text, Qt::ElideRight, box.width()), false, true };
}

void drawFittedText(QPainter &p, const QRect &box, const QString &text, const QFont &base, int minPixels)
{
    const FittedText fit = fitText(base, text, box.size(), minPixels);
    p.setFont(fit.font);
    p.drawText(box, Qt::AlignCenter | (fit.twoLines ? Qt::TextWordWrap : 0), fit.text);
}
