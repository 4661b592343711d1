#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>

// Named colours of the second-generation design. Each picks its light or
// dark value from the theme it is given on every call; nothing is cached, so
// a theme switch shows on the next repaint.
QColor cardBgColorV2(const AppTheme &theme);
QColor pageBgColorV2(const AppTheme &theme);
QColor subtleBgColorV2(const AppTheme &theme);
QColor inputBgColorV2(const AppTheme &theme);
QColor selectedItemSoftBgColorV2(const AppTheme &theme);
QColor strongTextColorV2(const AppTheme &theme);
QColor primaryTextColorV2(const AppTheme &theme);
QColor secondaryTextColorV2(const AppTheme &theme);
QColor tertiaryTextColorV2(const AppTheme &theme);
QColor tabTextColorV2(const AppTheme &theme);
QColor weakIconColorV2(const AppTheme &theme);
QColor dividerColorV2(const AppTheme &theme);
QColor softDividerColorV2(const AppTheme &theme);
QColor strongDividerColorV2(const AppTheme &theme);
QColor glassBorderColorV2(const AppTheme &theme);
// `darkAlpha` applies to the dark theme only; the light fill is white at 0.7.
QColor glassBgColorV2(const AppTheme &theme, double darkAlpha = 0.52);
QColor billImageActionColorV2(const AppTheme &theme);
QColor billImageActionIconColorV2(const AppTheme &theme);
// Unselected month buttons, mode tiles and year cells of the period pickers.
QColor pickerBtnBgColor(const AppTheme &theme);

// A colour at a fractional opacity: alpha = round(opacity × 255).
QColor colorWithOpacity(QColor color, double opacity);
