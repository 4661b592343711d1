/*
 * Measures, places and paints a plan card from a Look, with no widget or state of its own.
 * cardHeight() tells a caller how tall the rectangle must be, partsOf() gives the badge and bar
 * positions in it, and paintCard() fills it from top to bottom. The three add up the same gaps and
 * font heights, so a change to the vertical order in one has to be made in the others. Fonts are
 * measured on each call, so nothing cached can go stale.
 */
#include "ui/savingplan/saving_plan_item_widget_v2.h"

#include "core/savingplan/saving_plan_figures.h"
#include "ui/savingplan/saving_plan_card_parts.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
SavingPlanCardParts::BadgeStyle badgeFor(const SavingPlan &plan, bool tinted)
{
    SavingPlanCardParts::BadgeStyle s;
    if (tinted) {
        QColor bg = SavingPlanCardParts::planColor(plan, currentTheme());
        // The text takes the full colour before the alpha of the same variable is lowered for the
        // background.
        s.text = bg;
        bg.setAlphaF(0.08);
        s.background = bg;
        s.fontSize = 11;
        s.padding = { 8, 3 };
    }
    return s;
}

// The tallest of icon, name block and badge sets the row, so a plan with a date range or a remark
// can push everything below it down.
double headHeight(const SavingPlan &plan, const SavingPlanItemWidgetV2::Look &look, bool tinted)
{
    const double badge = SavingPlanCardParts::badgeSize(plan.mode, badgeFor(plan, tinted)).height();
    return std::max({ look.icon, SavingPlanCardParts::nameBlockHeight(plan), badge });
}
} // namespace

double SavingPlanItemWidgetV2::cardHeight(const SavingPlan &plan, const Look &look, bool tinted)
{
    const AppTheme &theme = currentTheme();
    const double figures = QFontMetricsF(TextStyle { look.figureSize, 400, QColor() }.font()).height();
    const double amounts = QFontMetricsF(TextStyle { look.amountSize, 400, QColor() }.font()).height();
    (void)theme;
    // The default look adds up to 24 + 16 + 0 + 20 + 6 = 66 plus the head row and two text lines;
    // a look with padding 16, divider gap 16, bar gap 8 and bar height 8 comes to 88 plus the
    // same.
    return 2 * look.padding + headHeight(plan, look, tinted) + look.rowGap + look.dividerGap + figures
        + 2 * look.barGap + look.barHeight + amounts;
}

SavingPlanItemWidgetV2::Parts SavingPlanItemWidgetV2::partsOf(
    const QRectF &r, const SavingPlan &plan, const Look &look, bool tinted)
{
    const QRectF in = r.adjusted(look.padding, look.padding, -look.padding, -look.padding);
    Parts parts;
    parts.badgeStyle = badgeFor(plan, tinted);
    const QSizeF bs = SavingPlanCardParts::badgeSize(plan.mode, parts.badgeStyle);
    parts.badge = QRectF(in.right() - bs.width(), in.top(), bs.width(), bs.height());
    const double figures = QFontMetricsF(TextStyle { look.figureSize, 400, QColor() }.font()).height();
    // Repeats the steps paintCard() takes down to the figures, then adds one bar gap. The height
    // of `r` plays no part here.
    const double barTop
        = in.top() + headHeight(plan, look, tinted) + look.rowGap + look.dividerGap + figures + look.barGap;
    parts.bar = QRectF(in.left(), barTop, in.width(), look.barHeight);
    return parts;
}

void SavingPlanItemWidgetV2::paintCard(
    QPainter &p, const QRectF &r, const SavingPlan &plan, const Look &look, bool tinted, bool withParts)
{
    const AppTheme &theme = currentTheme();
    const QRectF in = r.adjusted(look.padding, look.padding, -look.padding, -look.padding);
    const double head = headHeight(plan, look, tinted);
    const Parts parts = partsOf(r, plan, look, tinted);
    SavingPlanCardParts::paintIcon(
        p, QRectF(in.left(), in.top(), look.icon, look.icon), look.iconContent, plan, theme);
    if (withParts)
        SavingPlanCardParts::paintBadge(p, parts.badge, plan.mode, parts.badgeStyle, theme);
    // The name may run up to 8 before the badge; on a very narrow card the width stops at zero
    // instead of turning negative.
    const double nameLeft = in.left() + look.icon + 12;
    SavingPlanCardParts::paintNameBlock(
        p, QRectF(nameLeft, in.top(), std::max(0.0, parts.badge.left() - 8 - nameLeft), head), plan, theme);
    double y = in.top() + head + look.rowGap;
    // The line sits half a row gap below the head and spans the whole card, padding included. With
    // both gaps at 16 it is 8 below the head, and the figures start 32 below it.
    if (look.dividerGap > 0) {
        p.fillRect(
            QRectF(r.left(), y - look.rowGap / 2, r.width(), 0.5), theme.color(ColorRole::SoftDividerV2));
        y += look.dividerGap;
    }
    const TextStyle fig { look.figureSize, 400, theme.color(ColorRole::SecondaryTextV2) };
    const double fh = QFontMetricsF(fig.font()).height();
    p.setFont(fig.font());
    p.setPen(fig.color);
    p.drawText(QRectF(in.left(), y, in.width(), fh), Qt::AlignLeft | Qt::AlignVCenter,
        SavingPlanFigures::percentText(plan));
    p.drawText(QRectF(in.left(), y, in.width(), fh), Qt::AlignRight | Qt::AlignVCenter,
        SavingPlanCardParts::statusText(plan));
    if (withParts)
        SavingPlanCardParts::paintProgress(p, parts.bar, plan, theme);
    // Continues from the bar's rectangle, not from the figures, so the amounts stay below the bar
    // even when a widget draws it.
    y = parts.bar.bottom() + look.barGap;
    const TextStyle amt { look.amountSize, 400, theme.color(ColorRole::StrongTextV2) };
    const double ah = QFontMetricsF(amt.font()).height();
    p.setFont(amt.font());
    p.setPen(amt.color);
    p.drawText(QRectF(in.left(), y, in.width(), ah), Qt::AlignLeft | Qt::AlignVCenter,
        SavingPlanCardParts::savedText(plan));
    p.drawText(QRectF(in.left(), y, in.width(), ah), Qt::AlignRight | Qt::AlignVCenter,
        SavingPlanCardParts::totalText(plan));
}
