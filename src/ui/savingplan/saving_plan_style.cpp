/*
 * Maps theme roles to the named colours and fonts that saving-plan screens paint with. current()
 * copies the general colours into a struct, while the static colour methods ask the theme on every
 * call. Callers should therefore take a new struct for each paint, since one kept across a theme
 * change still holds the old colours.
 */
#include "ui/savingplan/saving_plan_style.h"

#include "core/savingplan/saving_plan_figures.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

namespace {
QColor hue(ColorRole role)
{
    return currentTheme().color(role);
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
// Without a weight the choice is left to textStyleOf(); the bold variants pass 700.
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

// The fallback is this struct's own copy of the secondary colour, so the result matches the moment
// current() was called.
QColor SavingPlanStyle::planColor(const SavingPlan &plan) const
{
    return SavingPlanFigures::planColor(plan).value_or(secondary);
}

QColor SavingPlanStyle::recordFallback()
{
    return hue(ColorRole::SavingRecordV2);
}

// There is no default label, so a compiler can warn when a new mode has no case. The random mode
// leaves the switch and shares the record colour, as would a value outside the enum.
QColor SavingPlanStyle::kindHue(SavingsMode mode)
{
    switch (mode) {
    case SavingsMode::custom:
        return hue(ColorRole::SavingCustomV2);
    case SavingsMode::daily365:
        return hue(ColorRole::SavingDaily365V2);
    case SavingsMode::weekly52:
        return hue(ColorRole::SavingWeekly52V2);
    case SavingsMode::reverseWeekly52:
        return hue(ColorRole::SavingReverseWeekly52V2);
    case SavingsMode::fixedAmount:
        return hue(ColorRole::SavingFixedAmountV2);
    case SavingsMode::fixedAmount12:
        return hue(ColorRole::SavingFixedAmount12V2);
    case SavingsMode::fixedAmount36:
        return hue(ColorRole::SavingFixedAmount36V2);
    case SavingsMode::random:
        break;
    }
    return recordFallback();
}

QList<QColor> SavingPlanStyle::confettiColors()
{
    return { hue(ColorRole::Confetti1V2), hue(ColorRole::Confetti2V2), hue(ColorRole::Confetti3V2),
        hue(ColorRole::Confetti4V2), hue(ColorRole::Confetti5V2) };
}

// Works on a copy, so the caller's colour keeps its alpha; the new value replaces the old one and
// is not multiplied with it.
QColor SavingPlanStyle::withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
