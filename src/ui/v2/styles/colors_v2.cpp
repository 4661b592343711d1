/*
 * Gives the second-generation widgets their colours by looking up roles in the theme passed in.
 * The functions keep no state, so a caller has to ask again after the theme has changed. Two of
 * them do more than a lookup: colorWithOpacity sets an alpha, and glassBgColorV2 uses it to vary
 * the opacity in the dark theme.
 */
#include "ui/v2/styles/colors_v2.h"

#include <algorithm>
#include <cmath>

// Replaces the alpha the colour had rather than multiplying it. The value is clamped first and
// then rounded: 0.08 gives 20.4 and so 20, while 1.5 gives 255.
QColor colorWithOpacity(QColor color, double opacity)
{
    color.setAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
    return color;
}

// Each colour is a role of the theme, so the theme animation blends it and
// a switch repaints it like every other role.
QColor cardBgColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::CardBgV2);
}
QColor pageBgColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::PageBgV2);
}
QColor subtleBgColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::SubtleBgV2);
}
QColor inputBgColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::InputBgV2);
}
QColor selectedItemSoftBgColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::SelectedItemSoftBgV2);
}
QColor strongTextColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::StrongTextV2);
}
QColor primaryTextColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::PrimaryTextV2);
}
QColor secondaryTextColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::SecondaryTextV2);
}
QColor tertiaryTextColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::TertiaryTextV2);
}
QColor tabTextColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::TabTextV2);
}
QColor weakIconColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::WeakIconV2);
}
QColor dividerColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::DividerV2);
}
QColor softDividerColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::SoftDividerV2);
}
QColor strongDividerColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::StrongDividerV2);
}
QColor glassBorderColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::GlassBorderV2);
}
QColor billImageActionColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::BillImageActionV2);
}
QColor billImageActionIconColorV2(const AppTheme &theme)
{
    return theme.color(ColorRole::BillImageActionIconV2);
}
QColor pickerBtnBgColor(const AppTheme &theme)
{
    return theme.color(ColorRole::PickerBtnBgV2);
}

// In a light theme `darkAlpha` has no effect. The comparison is exact, so a value merely close to
// kGlassDarkAlpha takes the path through colorWithOpacity.
QColor glassBgColorV2(const AppTheme &theme, double darkAlpha)
{
    const QColor role = theme.color(ColorRole::GlassBgV2);
    // The role holds the default dark opacity; another one is asked of the dark theme only.
    if (!theme.isDark() || darkAlpha == kGlassDarkAlpha)
        return role;
    // Keeps the red, green and blue of the role and swaps only its opacity.
    return colorWithOpacity(role, darkAlpha);
}
