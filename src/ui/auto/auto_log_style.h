#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>

// Colours and sizes of the automation log screens. The verdict colours are
// fixed signal colours (match, changed, poor), the same in both themes.
struct AutoLogStyle {
    static constexpr int kMargin = 12;
    static constexpr int kGap = 12;
    static constexpr int kCardPadding = 14;
    static constexpr double kRadius = 10;
    static constexpr int kButtonRow = 40;

    static QColor good() { return QColor(0x34, 0xC7, 0x59); }
    static QColor fair() { return QColor(0xFF, 0x95, 0x00); }
    static QColor poor() { return QColor(0xFF, 0x3B, 0x30); }
    static QColor soft(QColor c, double alpha)
    {
        c.setAlphaF(alpha);
        return c;
    }
    // The badge colour of a match score.
    static QColor scoreColor(double score) { return score >= 80 ? good() : (score >= 60 ? fair() : poor()); }
};
