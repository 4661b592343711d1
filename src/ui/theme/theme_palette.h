#pragma once

#include "ui/theme/app_theme.h"

#include <QPalette>

#include <functional>
#include <vector>

class QWidget;

// A colour taken from whichever theme is active when it is asked.
using ThemeColor = std::function<QColor(const AppTheme &)>;
ThemeColor roleColor(ColorRole role);
ThemeColor textRoleColor(TextRole role);
inline ThemeColor fixedColor(QColor c)
{
    return [c](const AppTheme &) { return c; };
}

struct PaletteBinding {
    QPalette::ColorRole slot;
    ThemeColor color;
};

// For stock widgets (labels, line edits) that draw from their palette: sets
// the slots from the active theme now and again on every theme change, so the
// widget follows a switch and its animation instead of keeping the colours it
// was built with.
void bindThemePalette(QWidget *widget, std::vector<PaletteBinding> bindings);
