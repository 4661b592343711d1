#pragma once

#include "core/bill/bill_preview_content.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QFont>

class QPainter;

// How the value column of a detail row looks: the value, the lines under it
// and the flag chip, all end-aligned; both forms of the detail sheet draw
// it, each in its own styles.
struct BillPreviewValueLook {
    TextStyle value;
    TextStyle line;
    QColor flagText;
    QColor flagFill;
    double flagRadius = 2;
};

namespace bill_preview_value {
// The label on the left of a detail row.
TextStyle labelStyle();
// The flag chip's font.
QFont flagFont();
// The column's height at `width`.
int height(const BillPreviewContent::Row &row, int width, const BillPreviewValueLook &look);
// Paints the column from the top of `column` (its left edge and width).
void paint(
    QPainter &p, const BillPreviewContent::Row &row, const QRect &column, const BillPreviewValueLook &look);
} // namespace bill_preview_value
