/*
 * Wraps the shared badge painting in a widget, so that a badge can be laid out and carry an
 * accessible name; size and look both come from the same style.
 */
#include "ui/savingplan/saving_plan_mode_widget_v2.h"

#include "ui/theme/theme_state.h"

#include <QPainter>

SavingPlanModeWidgetV2::SavingPlanModeWidgetV2(
    SavingsMode mode, SavingPlanCardParts::BadgeStyle style, QWidget *parent)
    : QWidget(parent)
    , _mode(mode)
    , _style(style)
{
    setObjectName(QStringLiteral("saving_plan_mode"));
    // Set once, which is enough because the mode doesn't change after construction.
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString SavingPlanModeWidgetV2::text() const
{
    return SavingPlanCardParts::modeText(_mode);
}

QSize SavingPlanModeWidgetV2::sizeHint() const
{
    return SavingPlanCardParts::badgeSize(_mode, _style).toSize();
}

void SavingPlanModeWidgetV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    SavingPlanCardParts::paintBadge(p, QRectF(rect()), _mode, _style, currentTheme());
}
