#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QSizeF>

#include <vector>

class QPainter;

// The strike-through of bill rows over a text that may wrap once: one line
// through the middle when the text fits `maxWidth`, else two lines at a
// quarter and three quarters of the height, as long as the characters on
// the first line and as the rest laid out on one line (which may run past
// the view's edge when the text would take three lines or more).
std::vector<QLineF> strikeThroughLines(
    const QString &text, const QFont &font, double maxWidth, QSizeF viewSize);
void paintStrikeThrough(QPainter &p, const QString &text, const QFont &font, double maxWidth, QSizeF viewSize,
    const QColor &color, double strokeWidth = 1.5);
