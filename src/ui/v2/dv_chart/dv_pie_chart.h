#pragma once

#include "core/chart/pie_geometry.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <vector>

class QPainter;

// One slice of the ring; only values above 0 take part.
struct DVPieData {
    double value = 0;
    QColor color;
    QString label;
    QString percentText;
};

struct DVPieOptions {
    double strokeWidth = 20;
    double sectorGap = 0.03; // radians left between neighbouring sectors
    double radiusFactor = 0.65; // centre-line radius as a share of half the shorter side
    double cornerRadius = 4;
};

// The closed outline of one ring sector with rounded corners (angles in
// radians, clockwise on screen from the positive x axis).
QPainterPath buildRoundedSectorPath(QPointF center, double startAngle, double endAngle, double innerRadius,
    double outerRadius, double cornerRadius);

// Paints the ring centred in `size` with the centre-line radius `radius`.
void paintPieRing(QPainter &p, const QSizeF &size, const std::vector<DVPieData> &data, double strokeWidth,
    double sectorGap, double radius, double cornerRadius);

// Side labels of the slices of at least 3 %, stacked per side. `font` is
// the labels' font; W, H the chart's size, L the label radius.
std::vector<PieLabelInfo> buildPieLabels(
    const std::vector<DVPieData> &data, double w, double h, double labelRadius, const QFont &font);
QFont pieLabelFont(const AppTheme &theme);
void paintPieLabels(
    QPainter &p, const std::vector<PieLabelInfo> &labels, double w, const QFont &font, const QColor &color);

// The ring-shaped share chart of the second-generation design.
class DVPieChart : public QWidget {
    Q_OBJECT
public:
    DVPieChart(std::vector<DVPieData> data, DVPieOptions options = {}, QWidget *center = nullptr,
        QWidget *parent = nullptr);

    const std::vector<DVPieData> &data() const { return _data; }
    // The centre-line radius R and label radius L at the current size.
    double ringRadius() const;
    double labelRadius() const;
    std::vector<PieLabelInfo> labels() const;

    QSize sizeHint() const override { return QSize(320, 220); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    std::vector<DVPieData> _data;
    DVPieOptions _options;
    QPointer<QWidget> _center;
};
