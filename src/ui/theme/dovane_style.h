#pragma once

#include <QProxyStyle>

// The application's widget style: Qt's Fusion with thin, rounded scrollbars
// painted from the theme at paint time (no arrow buttons, a track that only
// shows while the pointer is over the bar), so lists look the same in both
// themes and follow a theme switch.
class DovaneStyle : public QProxyStyle {
public:
    DovaneStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;

    // Installs it on the application (start-up, tests, previews).
    static void install();
};
