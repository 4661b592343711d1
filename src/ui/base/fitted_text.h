#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

class QPainter;

// A short label in a fixed box (a chip, a grid button) that is never cut
// while it can be read whole: at its own size when it fits, else a little
// smaller, else on two lines; only a label too long for all of these ends
// in an ellipsis.
struct FittedText {
    QFont font;
    QString text; // the label, or its elided form as the last resort
    bool twoLines = false;
    bool elided = false;
};

// The smallest pixel size a label shrinks to.
inline constexpr int kFittedTextMinPixels = 10;

FittedText fitText(const QFont &base, const QString &text, QSize box, int minPixels = kFittedTextMinPixels);

// Draws the fitted label centred in `box` with the painter's pen.
void drawFittedText(QPainter &p, const QRect &box, const QString &text, const QFont &base,
    int minPixels = kFittedTextMinPixels);

// A one-line text cut with an ellipsis only when its advance exceeds
// `width`. Qt's own eliding also counts the overhang of a last glyph ("y",
// "f") and cuts a name drawn in a box made to its advance ("Fam…").
QString elideBeyond(const QFontMetrics &fm, const QString &text, int width);
