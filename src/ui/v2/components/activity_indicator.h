#pragma once

#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class QPainter;

// The iOS-style spinner: twelve rounded ticks around a centre, the tick at
// `phase` (0..11) brightest and the others fading behind it.
void paintActivityIndicator(QPainter &p, QPointF center, double radius, int phase, const QColor &color);

class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    // An invalid colour takes the theme's hint colour.
    explicit ActivityIndicator(double radius = 10, QColor color = {}, QWidget *parent = nullptr);

    void setColor(QColor color);
    double radius() const { return _radius; }
    int phase() const { return _phase; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    double _radius;
    QColor _color;
    int _phase = 0;
    QTimer _timer;
};
