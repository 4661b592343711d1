#include "ui/base/fitted_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <optional>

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
    const auto font = [&](int px) { return px == start ? base : withPixels(base, px); };
    const auto oneLine = [&](int from, int to) -> std::optional<FittedText> {
        for (int px = from; px >= to; --px)
            if (QFontMetrics(font(px)).horizontalAdvance(text) <= box.width())
                return FittedText { font(px), text, false, false };
        return std::nullopt;
    };
    // A little smaller first; a label much smaller than its neighbours
    // reads worse than one on two lines.
    constexpr int kSlightlySmaller = 2;
    const int slight = std::max(floor, start - kSlightlySmaller);
    if (auto fit = oneLine(start, slight))
        return *fit;
    // Words that share two lines, at the largest size that lets them.
    if (text.contains(QLatin1Char(' '))) {
        for (int px = start; px >= floor; --px)
            if (fitsTwoLines(font(px), text, box))
                return { font(px), text, true, false };
    }
    if (auto fit = oneLine(slight - 1, floor))
        return *fit;
    const QFont f = withPixels(base, floor);
    return { f, QFontMetrics(f).elidedText(text, Qt::ElideRight, box.width()), false, true };
}

void drawFittedText(QPainter &p, const QRect &box, const QString &text, const QFont &base, int minPixels)
{
    const FittedText fit = fitText(base, text, box.size(), minPixels);
    p.setFont(fit.font);
    p.drawText(box, Qt::AlignCenter | (fit.twoLines ? Qt::TextWordWrap : 0), fit.text);
}

QString elideBeyond(const QFontMetrics &fm, const QString &text, int width)
{
    return fm.horizontalAdvance(text) <= width ? text : fm.elidedText(text, Qt::ElideRight, width);
}
