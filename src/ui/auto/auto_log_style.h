#pragma once

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_state.h"

#include <QColor>

// Colours and sizes of the automation log screens. The verdict colours are
// the theme's fixed signal hues (match, changed, poor).
struct AutoLogStyle {
    static constexpr int kMargin = 12;
    static constexpr int kGap = 12;
    static constexpr int kCardPadding = 14;
    static constexpr double kRadius = 10;
    static constexpr int kButtonRow = 40;

    static QColor good() { return currentTheme().color(ColorRole::MatchGoodV2); }
    static QColor fair() { return currentTheme().color(ColorRole::MatchFairV2); }
    static QColor poor() { return currentTheme().color(ColorRole::MatchPoorV2); }
    static QColor soft(QColor c, double alpha)
    {
        c.setAlphaF(alpha);
        return c;
    }
    // The badge colour of a match score.
    static QColor scoreColor(double score) { return score >= 80 ? good() : (score >= 60 ? fair() : poor()); }
};
