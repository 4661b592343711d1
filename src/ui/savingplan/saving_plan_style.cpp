#include "ui/savingplan/saving_plan_style.h"

#include "core/savingplan/saving_plan_figures.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

namespace {
// The design's fixed hues of the plan kinds and of a recorded deposit.
QColor hue(QRgb argb)
{
    return QColor::fromRgba(argb);
}
} // namespace

SavingPlanStyle SavingPlanStyle::current()
{
    const AppTheme &t = currentTheme();
    SavingPlanStyle s;
    s.dark = t.isDark();
    s.card = t.color(ColorRole::Card);
    s.text = t.color(ColorRole::MainText);
    s.hint = t.color(ColorRole::Hint);
    s.secondary = t.color(ColorRole::Secondary);
    s.error = t.color(ColorRole::Error);
    s.icon = t.color(ColorRole::SubtitleText);
    return s;
}

namespace {
QFont fontOf(TextRole role, std::optional<int> weight = std::nullopt)
{
    return textStyleOf(role, std::nullopt, weight).font();
}
} // namespace

QFont SavingPlanStyle::nameFont() const
{
    return fontOf(TextRole::BodyLarge, 700);
}

QFont SavingPlanStyle::smallFont() const
{
    return fontOf(TextRole::BodySmall);
}

QFont SavingPlanStyle::boldSmallFont() const
{
    return fontOf(TextRole::BodySmall, 700);
}

QFont SavingPlanStyle::bodyFont() const
{
    return fontOf(TextRole::BodyMedium);
}

QFont SavingPlanStyle::amountFont() const
{
    return fontOf(TextRole::BodyLarge);
}

QFont SavingPlanStyle::boldFont() const
{
    return fontOf(TextRole::BodyMedium, 700);
}

QColor SavingPlanStyle::planColor(const SavingPlan &plan) const
{
    return SavingPlanFigures::planColor(plan).value_or(secondary);
}

QColor SavingPlanStyle::recordFallback()
{
    return hue(0xFF326BEB);
}

QColor SavingPlanStyle::kindHue(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::custom:
        return hue(0xFF007AFF);
    case SavingsMode::daily365:
        return hue(0xFFFF6150);
    case SavingsMode::weekly52:
        return hue(0xFF8C62D1);
    case SavingsMode::reverseWeekly52:
        return hue(0xFF6592FD);
    case SavingsMode::fixedAmount:
        return hue(0xFF32ACE5);
    case SavingsMode::fixedAmount12:
        return hue(0xFFFF9500);
    case SavingsMode::fixedAmount36:
        return hue(0xFFFF2C55);
    case SavingsMode::random:
        break;
    }
    return recordFallback();
}

QColor SavingPlanStyle::cheerHue()
{
    return hue(0xFFFFC107);
}

QList<QColor> SavingPlanStyle::confettiColors()
{
    return { hue(0xFFF44336), hue(0xFF2196F3), hue(0xFF4CAF50), hue(0xFFFFEB3B), hue(0xFFF4673C) };
}

QColor SavingPlanStyle::withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
