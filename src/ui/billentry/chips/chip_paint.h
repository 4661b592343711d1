#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The shared look of the entry page's chips.
namespace ChipPaint {
constexpr int kHeight = 32;
constexpr int kPadding = 12;
bool compact(const QWidget *w); // tiny square screens
QFont labelFont(const QWidget *w, bool bold = false, int weight = -1);
// Room a label needs: the whole-pixel advance can fall short of the drawn
// text by a fraction, which would elide it.
int textWidth(const QFont &font, const QString &text);
void paintBody(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, bool focused);
// A round tick inside `box`: a disc of `disc` with a tick of `tick` (no disc when invalid).
void paintTick(QPainter &p, const QRectF &box, const QColor &disc, const QColor &tick);
} // namespace ChipPaint
