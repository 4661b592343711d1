#pragma once

#include "ui/theme/app_theme.h"

#include <QWidget>

class QPainter;

#include <optional>

// A row of dots shown instead of a hidden amount: `count` dots of half the
// style's size (16 without one) in its colour, `spacing` apart.
class AmountMaskWidget : public QWidget {
    Q_OBJECT
public:
    explicit AmountMaskWidget(std::optional<TextStyle> style = std::nullopt, int count = 6,
        double spacing = 1.2, QWidget *parent = nullptr);

    double dotSize() const { return dotSizeOf(_style); }
    int count() const { return _count; }
    QColor dotColor() const { return colorOf(_style); }
    QSize sizeHint() const override;

    // The same mask for views that paint their rows: its size with the
    // padding, and the mask drawn with its top-left corner at `at`.
    static double dotSizeOf(const std::optional<TextStyle> &style);
    static QColor colorOf(const std::optional<TextStyle> &style);
    static QSizeF maskSize(const std::optional<TextStyle> &style, int count = 6, double spacing = 1.2);
    static void paintMask(
        QPainter &p, QPointF at, const std::optional<TextStyle> &style, int count = 6, double spacing = 1.2);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<TextStyle> _style;
    int _count;
    double _spacing;
};
