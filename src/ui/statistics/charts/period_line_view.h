#pragma once

#include "core/statistics/period_chart_builders.h"

#include <QWidget>

// The line form of the daily and monthly charts: curved series with dots and
// filled areas, a touched spot with its indicator and one tooltip.
class PeriodLineView : public QWidget {
    Q_OBJECT
public:
    PeriodLineView(
        PeriodLineInput input, double aspectRatio, double rightStrip = 0, QWidget *parent = nullptr);

    void setInput(PeriodLineInput input);
    const PeriodLineInput &input() const { return _input; }
    int touchedSpot() const { return _touched; }
    bool touchAt(double x);
    QString tooltipText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QSizeF chartSize() const;

    PeriodLineInput _input;
    double _ratio;
    double _rightStrip;
    int _touched = -1;
};
