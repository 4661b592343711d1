#pragma once

#include "bean/saving_plan.h"
#include "ui/savingplan/saving_plan_card_parts.h"

#include <QPainter>
#include <QRectF>

// The plan card of the plan list (icon, name, mode, progress and amounts),
// painted into the list's rows and the detail header card.
class SavingPlanItemWidgetV2 {
public:
    // The card's layout, shared with the detail header card.
    struct Look {
        double padding = 12;
        double icon = 36;
        double iconContent = 20;
        double rowGap = 16;
        double barGap = 10;
        double barHeight = 6;
        double figureSize = 13;
        double amountSize = 15;
        double dividerGap = 0; // > 0: a divider this far below the head row
    };
    // Where the mode badge and the progress bar sit in a card drawn into `r`.
    struct Parts {
        QRectF badge;
        SavingPlanCardParts::BadgeStyle badgeStyle;
        QRectF bar;
    };
    static Parts partsOf(const QRectF &r, const SavingPlan &plan, const Look &look, bool tintedBadge);
    // Paints the head row, the figures, the bar and the amounts into `r`;
    // the badge style is the look's own. Without `withParts` the badge and
    // the bar are left to widgets placed at `partsOf`.
    static void paintCard(QPainter &p, const QRectF &r, const SavingPlan &plan, const Look &look,
        bool tintedBadge, bool withParts = true);
    static double cardHeight(const SavingPlan &plan, const Look &look, bool tintedBadge);
};
