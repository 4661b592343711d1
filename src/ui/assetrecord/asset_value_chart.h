#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// One month of a value chart.
struct AssetChartPoint {
    QString label; // "2024/03"
    double value = 0;
};

struct AssetValueChartLook {
    QColor line;
    QColor grid;
    QColor axisText;
    QColor tooltipBg;
    QColor tooltipText;
    QString seriesTitle;
    QString emptyText;
    double pointSize = 5;
    bool areaFill = false;
    double insetLeft = 50;
    double insetTop = 24;
    double insetRight = 24;
    double insetBottom = 24;
};

// The y range widened to tidy ticks: (min, max, step).
struct ChartTicks {
    double min = 0;
    double max = 1;
    double step = 1;
    static ChartTicks of(const std::vector<AssetChartPoint> &points);
};

// A line of month values: tidy y ticks in the short value form, labels on
// the first, middle and last month, an optional gradient area and the
// tooltip of a selected month.
void paintAssetValueChart(QPainter &p, const QRectF &rect, const std::vector<AssetChartPoint> &points,
    std::optional<int> selected, const AssetValueChartLook &look);
// The month nearest to x, or none without points.
std::optional<int> nearestChartPoint(
    const QRectF &rect, int count, double x, const AssetValueChartLook &look);

class AssetValueChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetValueChartWidget(QWidget *parent = nullptr);

    void setPoints(std::vector<AssetChartPoint> points, AssetValueChartLook look);
    std::optional<int> selected() const { return _selected; }
    const std::vector<AssetChartPoint> &points() const { return _points; }
    // Height for width by the chart ratio of the window.
    void setRatio(double ratio);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return int(w / _ratio); }
    QSize sizeHint() const override { return { 360, int(360 / _ratio) }; }

private:
    void selectAt(double x);
    std::vector<AssetChartPoint> _points;
    AssetValueChartLook _look;
    std::optional<int> _selected;
    double _ratio = 2;
};
