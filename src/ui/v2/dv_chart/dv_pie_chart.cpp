/*
 * Draws a ring chart with labels at its sides and an optional widget in the middle. Ring and
 * labels walk the data in the same order, from twelve o'clock clockwise, and both take their
 * angles from calculateVisualPieRatios, so a label points at its own sector. Label layout is
 * separate from label painting: buildPieLabels measures and places, paintPieLabels only draws the
 * result. Both need the same font, or the measured widths no longer fit.
 */
#include "ui/v2/dv_chart/dv_pie_chart.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

QPointF polar(QPointF c, double r, double a)
{
    return c + QPointF(r * std::cos(a), r * std::sin(a));
}

// Qt's arcs turn counter-clockwise in degrees with y up; ours clockwise with y down.
void arc(QPainterPath &path, QPointF c, double r, double start, double sweep)
{
    // Both angles change sign to switch the direction of turning. arcTo also draws a straight line
    // from the current point to the start of the arc, which gives the sharp sector its radial
    // edges.
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -start * 180 / kPi, -sweep * 180 / kPi);
}

double sumOf(const std::vector<DVPieData> &data)
{
    double t = 0;
    for (const auto &d : data)
        t += d.value;
    return t;
}

std::vector<double> valuesOf(const std::vector<DVPieData> &data)
{
    std::vector<double> v;
    for (const auto &d : data)
        v.push_back(d.value);
    return v;
}
} // namespace

QPainterPath buildRoundedSectorPath(
    QPointF c, double a0, double a1, double ri, double ro, double cornerRadius)
{
    const double delta = a1 - a0;
    // The radius is limited by half the ring's thickness and by half the length of the inner arc.
    // With radii 60 and 80 and an angle of 0.1, the limits are 10, 3 and the requested 4, so r is
    // 3; the inner arc then shrinks to exactly 0 and cannot turn backwards.
    const double r = std::min({ (ro - ri) / 2, delta * ri / 2, cornerRadius });
    QPainterPath path;
    // Too little room for visible rounding, so the corners stay sharp. An inner radius of 0 also
    // ends here, which keeps the divisions by `ri` below from dividing by zero.
    if (r < 0.1) {
        path.arcMoveTo(QRectF(c.x() - ro, c.y() - ro, 2 * ro, 2 * ro), -a0 * 180 / kPi);
        arc(path, c, ro, a0, delta);
        arc(path, c, ri, a1, -delta);
        path.closeSubpath();
        return path;
    }
    // Each corner is rounded by a curve through the sharp corner's control
    // point, from the arc's end to the point r along the radial edge.
    path.arcMoveTo(QRectF(c.x() - ro, c.y() - ro, 2 * ro, 2 * ro), -(a0 + r / ro) * 180 / kPi);
    // The outline runs clockwise along the outer arc, inwards at a1, back along the inner arc and
    // outwards at a0. Both arcs are shortened by r at each end, expressed as the angle r / radius.
    arc(path, c, ro, a0 + r / ro, delta - 2 * r / ro);
    path.quadTo(polar(c, ro, a1), polar(c, ro - r, a1));
    path.lineTo(polar(c, ri + r, a1));
    path.quadTo(polar(c, ri, a1), polar(c, ri, a1 - r / ri));
    arc(path, c, ri, a1 - r / ri, -(delta - 2 * r / ri));
    path.quadTo(polar(c, ri, a0), polar(c, ri + r, a0));
    path.lineTo(polar(c, ro - r, a0));
    path.quadTo(polar(c, ro, a0), polar(c, ro, a0 + r / ro));
    path.closeSubpath();
    return path;
}

void paintPieRing(QPainter &p, const QSizeF &size, const std::vector<DVPieData> &data, double strokeWidth,
    double sectorGap, double radius, double cornerRadius)
{
    // Written as a negation so that NaN is turned away as well.
    if (!(radius > 0))
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double total = sumOf(data);
    auto fullRing = [&](const QColor &color) {
        p.setPen(QPen(color, strokeWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, radius, radius);
    };
    // Data whose values add up to nothing still shows a neutral grey ring.
    if (!(total > 0)) {
        fullRing(QColor::fromRgba(0xFFEEEEEE));
        p.restore();
        return;
    }
    const auto shares = calculateVisualPieRatios(valuesOf(data), total);
    double theta = -kPi / 2;
    for (size_t i = 0; i < data.size(); ++i) {
        const double phi = shares[i] * 2 * kPi;
        // Decided by the true share, not the visual one. A slice this large is stroked as a closed
        // circle, so no gap cuts through a ring that is practically one colour.
        if (data[i].value / total >= 0.999) {
            fullRing(data[i].color);
        } else {
            // Half the gap is taken off at both ends: a quarter of 1.571 radians keeps 1.541 and
            // starts 0.015 later. A slice narrower than the gap is not drawn, yet theta still
            // moves on by its full angle.
            const double h = std::max(phi - sectorGap, 0.0);
            if (h > 0) {
                const double s = theta + sectorGap / 2;
                p.setPen(Qt::NoPen);
                p.setBrush(data[i].color);
                p.drawPath(buildRoundedSectorPath(
                    c, s, s + h, radius - strokeWidth / 2, radius + strokeWidth / 2, cornerRadius));
            }
        }
        theta += phi;
    }
    p.restore();
}

QFont pieLabelFont(const AppTheme &theme)
{
    TextStyle s = theme.text(TextRole::BodySmall);
    s.size = 11;
    return s.font();
}

std::vector<PieLabelInfo> buildPieLabels(
    const std::vector<DVPieData> &data, double w, double h, double labelRadius, const QFont &font)
{
    std::vector<PieLabelInfo> labels;
    const double total = sumOf(data);
    if (!(total > 0))
        return labels;
    const QFontMetricsF fm(font);
    const double cap = pieLabelWidthCap(w);
    const auto shares = calculateVisualPieRatios(valuesOf(data), total);
    double theta = -kPi / 2;
    for (size_t i = 0; i < data.size(); ++i) {
        const double phi = shares[i] * 2 * kPi;
        if (data[i].value / total >= 0.03) {
            // The label sits at the middle angle of its slice. A first slice with a share of 0.25
            // has its middle at -45 degrees, so its label goes to the upper right.
            const double mu = theta + phi / 2;
            PieLabelInfo l;
            l.slice = static_cast<int>(i);
            l.isRight = std::cos(mu) >= 0;
            l.name = formatPieLabelName(data[i].label);
            l.percentText = data[i].percentText;
            const double x = w / 2 + std::cos(mu) * labelRadius;
            const double available = l.isRight ? w - x - 6 : x - 6;
            const double pw = fm.horizontalAdvance(QStringLiteral(" ") + l.percentText);
            // The percentage keeps its room even where the edge is close. With a cap of 80, a
            // percentage 30 wide and 12 available, the width becomes 30; only the cap can push it
            // lower.
            l.maxWidth = std::max(std::min(pw, cap), std::min(std::max(available, 0.0), cap));
            l.height = fm.height();
            // Just one of left and right is set, according to isRight. `right` is measured from
            // the chart's right edge, so text on the left side ends at x.
            l.top = h / 2 + std::sin(mu) * labelRadius - l.height / 2;
            if (l.isRight)
                l.left = x;
            else
                l.right = w - x;
            labels.push_back(l);
        }
        // Has to run for skipped slices too, otherwise the labels after them would drift away from
        // their sectors.
        theta += phi;
    }
    // The pointers refer to elements of `labels`, so they are collected only after the last
    // push_back; a later one could move the elements.
    std::vector<PieLabelInfo *> right, left;
    for (auto &l : labels)
        (l.isRight ? right : left).push_back(&l);
    arrangePieSide(right, h);
    arrangePieSide(left, h);
    return labels;
}

void paintPieLabels(
    QPainter &p, const std::vector<PieLabelInfo> &labels, double w, const QFont &font, const QColor &color)
{
    const QFontMetricsF fm(font);
    p.save();
    p.setFont(font);
    p.setPen(color);
    for (const auto &l : labels) {
        const QString percent = QStringLiteral(" ") + l.percentText;
        // The percentage is measured first and the name is elided to what is left. With a maximum
        // of 80 and a percentage of 30, the name gets at most 50.
        const double pw = std::min(fm.horizontalAdvance(percent), l.maxWidth);
        const QString name = fm.elidedText(l.name, Qt::ElideRight, std::max(l.maxWidth - pw, 0.0));
        const double width = std::min(fm.horizontalAdvance(name) + pw, l.maxWidth);
        const double left = l.isRight ? *l.left : w - *l.right - width;
        const double nameW = width - pw;
        p.drawText(QRectF(left, l.top, nameW + 0.5, l.height), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.drawText(QRectF(left + nameW, l.top, pw + 0.5, l.height), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(percent, Qt::ElideRight, pw + 0.5));
    }
    p.restore();
}

DVPieChart::DVPieChart(std::vector<DVPieData> data, DVPieOptions options, QWidget *center, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
    , _options(options)
    , _center(center)
{
    setObjectName(QStringLiteral("dv_pie_chart"));
    // The chart becomes the parent and thereby the owner. setParent also hides the widget, and
    // resizeEvent shows it again once it has a place.
    if (_center)
        _center->setParent(this);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

double DVPieChart::ringRadius() const
{
    // At 320 by 220 with the default options the radius is 110 * 0.65 = 71.5, and the label radius
    // is 71.5 + 10 + 15 = 96.5.
    return std::min(width(), height()) / 2.0 * _options.radiusFactor;
}

double DVPieChart::labelRadius() const
{
    return ringRadius() + _options.strokeWidth / 2 + 15;
}

std::vector<PieLabelInfo> DVPieChart::labels() const
{
    return buildPieLabels(_data, width(), height(), labelRadius(), pieLabelFont(currentTheme()));
}

void DVPieChart::paintEvent(QPaintEvent *)
{
    if (_data.empty())
        return;
    QPainter p(this);
    const double side = std::min(width(), height());
    p.translate((width() - side) / 2, (height() - side) / 2);
    paintPieRing(p, QSizeF(side, side), _data, _options.strokeWidth, _options.sectorGap, ringRadius(),
        _options.cornerRadius);
    // The ring was drawn in a centred square, whereas the labels use coordinates of the whole
    // widget. Both share the same centre point.
    p.resetTransform();
    const AppTheme &theme = currentTheme();
    paintPieLabels(p, labels(), width(), pieLabelFont(theme), primaryTextColorV2(theme));
}

void DVPieChart::resizeEvent(QResizeEvent *)
{
    if (!_center)
        return;
    // This is the only place where the centre widget is shown and positioned, at its size hint.
    _center->setVisible(!_data.empty());
    const QSize hint = _center->sizeHint();
    _center->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}
