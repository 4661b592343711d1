#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

// Geometry of the time chart's painter: a Y label band 25 wide on the left,
// an X label band 20 high at the bottom, points inset 16 from the plot ends.
namespace chartgeo {

inline constexpr double kYBand = 25;
inline constexpr double kXBand = 20;
inline constexpr double kInset = 16;
inline constexpr double kTooltipMinAnchor = 50;

struct Frame {
    double width = 0; // canvas width W
    double height = 0; // canvas height

    double plotHeight() const { return height - kXBand; }
    double plotWidth() const { return width - kYBand; }
    double inner() const { return plotWidth() - 2 * kInset; }
};

// y of a value on the plot.
double valueY(double v, double plotHeight, double minY, double maxY);
// Grid values bottom to top, at the quarters of the range.
std::vector<double> gridValues(double minY, double maxY);
// The Y axis label: digits, sign, point and unit letters only, "1K" for "1.0K".
QString yLabelText(double v);

double slotWidth(double plotWidth, int n);
double pointStep(double plotWidth, int n);
// Indices of the X labels that are drawn.
std::vector<int> xLabelIndices(int n, double slot);
// Centre of point i's X label and tooltip, in plot coordinates.
double pointCentreX(int i, int n, double plotWidth, bool bar);
// Left edge of a label `textWidth` wide, kept inside the plot at the ends.
double xLabelLeft(int i, int n, double centre, double textWidth, double plotWidth);

struct BarSeries {
    double width = 6;
    double shift = 0;
};
// One series, or expense then income for the both-kinds type.
std::vector<BarSeries> barSeries(int curBillType, double slot);

struct Bar {
    QRectF rect;
    bool roundTop = true; // the value end: top for v >= 0, bottom below 0
    int index = 0;
};
std::vector<Bar> barRects(const std::vector<double> &values, double slot, const BarSeries &series,
    double plotHeight, double minY, double maxY);

std::vector<QPointF> linePoints(
    const std::vector<double> &values, double plotWidth, double plotHeight, double minY, double maxY);

// The tooltip box over the selected point (plot coordinates).
QRectF tooltipBox(double centreX, double anchorValueY, double textWidth, double textHeight, double plotWidth);

} // namespace chartgeo
