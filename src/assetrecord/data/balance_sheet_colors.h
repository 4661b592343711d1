#pragma once

#include <QColor>

// The fixed colours of the two sides of a balance sheet, in every theme (as
// the debt-ratio levels have theirs).
namespace balance_sheet_colors {
inline QColor asset()
{
    return QColor::fromRgba(0xFF2E98FF);
}
inline QColor liability()
{
    return QColor::fromRgba(0xFFFCAD52);
}
inline QColor levelCardText()
{
    return QColor::fromRgba(0xFF282C35);
}
} // namespace balance_sheet_colors
