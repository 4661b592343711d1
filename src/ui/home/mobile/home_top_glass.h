#pragma once

#include "ui/base/dv_tappable.h"

#include <QWidget>

class QHBoxLayout;
class QPainter;

// The frosted-glass look of the home's floating controls: the glass fill
// and a hairline border of the glass colour on a rounded shape.
void paintHomeGlass(QPainter &p, const QRectF &box, double radius, double darkAlpha = 0.52);

// A glass box holding a row of controls (the app bar's button groups).
class HomeTopGlassContainer : public QWidget {
    Q_OBJECT
public:
    HomeTopGlassContainer(
        double radius, int horizontalPadding, int minHeight = 36, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return _row; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double _radius;
    QHBoxLayout *_row;
};

// A 38 by 38 glass-bar button: the tinted icon centred, the whole square
// taps.
class HomeTopGlassIconButton : public DVTappable {
    Q_OBJECT
public:
    HomeTopGlassIconButton(const QString &iconPath, std::function<void()> onTap, const QString &tooltip,
        int iconSize = 26, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { 38, 38 }; }
    const QString &iconPath() const { return _icon; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
    int _iconSize;
};
