/*
 * Shows a plan's progress bar as a widget, painted from its own copy of the plan.
 */
#include "ui/savingplan/saving_plan_progress_widget_v2.h"

#include "ui/savingplan/saving_plan_card_parts.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

SavingPlanProgressWidgetV2::SavingPlanProgressWidgetV2(SavingPlan plan, double barHeight, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _height(barHeight)
{
    setObjectName(QStringLiteral("saving_plan_progress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SavingPlanProgressWidgetV2::sizeHint() const
{
    // The width is a nominal wish, as the policy lets it expand; the fixed height is rounded to
    // whole pixels.
    return { 100, qRound(_height) };
}

void SavingPlanProgressWidgetV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    SavingPlanCardParts::paintProgress(p, QRectF(rect()), _plan, currentTheme());
}
