#include "ui/v2/styles/colors_v2.h"

#include <algorithm>
#include <cmath>

namespace {
QColor pick(const AppTheme &theme, QRgb dark, QRgb light)
{
    return QColor::fromRgba(theme.isDark() ? dark : light);
}
} // namespace

QColor colorWithOpacity(QColor color, double opacity)
{
    color.setAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)));
    return color;
}

QColor cardBgColorV2(const AppTheme &theme)
{
    return theme.isDark() ? theme.color(ColorRole::Surface) : QColor::fromRgba(0xFFFFFFFF);
}

QColor pageBgColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF101014, 0xFFF5F5F5);
}

QColor subtleBgColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF101014, 0xFFF2F3F5);
}

QColor inputBgColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF131417, 0xFFFAFAFA);
}

QColor selectedItemSoftBgColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF242D3A, 0xFFEFF7FF);
}

QColor strongTextColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFFE7EBF0, 0xFF242833);
}

QColor primaryTextColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFFCAD3DB, 0xFF282C35);
}

QColor secondaryTextColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF8A8F98, 0xFF838994);
}

QColor tertiaryTextColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF676C70, 0xFFA1A7B2);
}

QColor tabTextColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFFF2F3F6, 0xFF191919);
}

QColor weakIconColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF4D4D51, 0xFFA1A7B2);
}

QColor dividerColorV2(const AppTheme &theme)
{
    return theme.isDark() ? colorWithOpacity(Qt::white, 0.06) : QColor::fromRgba(0xFFE7E9EC);
}

QColor softDividerColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF242429, 0xFFF4F4F4);
}

QColor strongDividerColorV2(const AppTheme &theme)
{
    return pick(theme, 0xFF353538, 0xFFE8E9EB);
}

QColor glassBorderColorV2(const AppTheme &theme)
{
    return pick(theme, 0x1FFFFFFF, 0x1A000000);
}

QColor glassBgColorV2(const AppTheme &theme, double darkAlpha)
{
    const QColor base = theme.isDark() ? QColor::fromRgba(0xFF101014) : QColor(Qt::white);
    return colorWithOpacity(base, theme.isDark() ? darkAlpha : 0.7);
}

QColor billImageActionColorV2(const AppTheme &theme)
{
    return theme.isDark() ? tertiaryTextColorV2(theme) : secondaryTextColorV2(theme);
}

QColor billImageActionIconColorV2(const AppTheme &theme)
{
    return theme.isDark() ? QColor::fromRgba(0xFF666C70) : tertiaryTextColorV2(theme);
}

QColor pickerBtnBgColor(const AppTheme &theme)
{
    return pick(theme, 0xFF1A1B1F, 0xFFFAFAFA);
}
