#pragma once

#include "bean/saving_plan.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QFont>
#include <QList>

// Colours, sizes and text styles of the first-generation saving-plan
// screens (cards, record items, the detail page, the ordering rows and the
// level alert), read from the current theme each time they are asked for.
struct SavingPlanStyle {
    QColor card, text, hint, secondary, error, icon;
    bool dark = false;

    // Card of a plan: padding, corner, the icon box and the bar.
    static constexpr double cardPadding = 14;
    static constexpr double cardRadius = 12;
    static constexpr double cardIcon = 40;
    static constexpr double cardIconContent = 22;
    static constexpr double rowGap = 10;
    static constexpr double barThickness = 6;
    static constexpr double barRadius = 3;
    static constexpr double barGap = 4;
    static constexpr double modeRadius = 4;
    static constexpr double modePaddingX = 6;
    static constexpr double modePaddingY = 2;
    // Record items: the list row, the grid cell and their check marks.
    static constexpr double itemRadius = 8;
    static constexpr double itemPadding = 12;
    static constexpr double itemBelow = 8;
    static constexpr double gridGap = 8;
    static constexpr double gridCheck = 16;
    static constexpr double gridInset = 4;
    static constexpr double listCheck = 22;
    static constexpr double sideMargin = 12;
    // The ordering rows.
    static constexpr double sortRowHeight = 72;
    static constexpr double sortRowBelow = 12;
    static constexpr double sortIcon = 36;
    static constexpr double sortAmountShare = 0.3; // of the row, for the amounts and the bar
    // The level alert's picture and title.
    static constexpr double cheerPicture = 160;
    static constexpr double cheerTitleSize = 16;

    static SavingPlanStyle current();

    // Bold large name, small lines, the body's large amount.
    QFont nameFont() const;
    QFont smallFont() const;
    QFont boldSmallFont() const;
    QFont bodyFont() const;
    QFont amountFont() const;
    QFont boldFont() const;

    // The plan colour, else the theme's secondary colour.
    QColor planColor(const SavingPlan &plan) const;
    // A recorded grid cell's colour when none is given.
    static QColor recordFallback();
    // The circle behind each kind of the new-plan sheet.
    static QColor kindHue(SavingsMode mode);
    // The confetti's five colours.
    static QList<QColor> confettiColors();
    static QColor withAlpha(QColor c, double alpha);
};
