#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>

// Colours of second-generation sheets.
class SheetV2Colors {
public:
    // Behind a sheet's header and around its body card; also the default
    // background of text inputs.
    static QColor sheetHeaderV2Bg(const AppTheme &theme) { return theme.color(ColorRole::SheetHeaderBgV2); }
    // The body card of a sheet.
    static QColor sheetListV2Bg(const AppTheme &theme) { return theme.color(ColorRole::RaisedCardV2); }
    // A plain sheet without a body card.
    static QColor sheetPlainV2Bg(const AppTheme &theme) { return theme.color(ColorRole::SheetPlainBgV2); }
};
