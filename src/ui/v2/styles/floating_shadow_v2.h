#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>

// The soft shadow under the home's floating tab bar and add button: black
// at 12 % in both themes.
QColor floatingShadowColorV2(const AppTheme &theme);
