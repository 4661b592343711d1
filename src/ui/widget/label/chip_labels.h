/*
 * Describes the look of a text chip and declares the functions that measure and paint it; give
 * both the same look.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// One text on a filled rounded chip.
struct ChipLook {
    QColor fill;
    QColor text;
    double radius = 2;
    QMargins padding;
    QFont font;
    // Ends a text too wide for the padded rect with an ellipsis; otherwise it is drawn whole.
    bool elide = false;
};
QSize chipSize(const ChipLook &look, const QString &text);
void paintChip(QPainter &p, const QRectF &rect, const ChipLook &look, const QString &text);
