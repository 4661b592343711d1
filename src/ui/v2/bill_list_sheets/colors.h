#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>

// Colours of second-generation sheets.
class SheetV2Colors {
public:
    // Behind a sheet's header and around its body card; also the default
    // background of text inputs.
    static QColor sheetHeaderV2Bg(const AppTheme &theme)
    {
        return QColor::fromRgba(theme.isDark() ? 0xFF1A1B1F : 0xFFF5F5F5);
    }
    // The body card of a sheet.
    static QColor sheetListV2Bg(const AppTheme &theme)
    {
        return QColor::fromRgba(theme.isDark() ? 0xFF242429 : 0xFFFFFFFF);
    }
};
