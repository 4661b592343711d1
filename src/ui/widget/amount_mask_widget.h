#pragma once

#include "ui/theme/app_theme.h"

#include <QWidget>

#include <optional>

// A row of dots shown instead of a hidden amount: `count` dots of half the
// style's size (16 without one) in its colour, `spacing` apart.
class AmountMaskWidget : public QWidget {
    Q_OBJECT
public:
    explicit AmountMaskWidget(std::optional<TextStyle> style = std::nullopt, int count = 6,
        double spacing = 1.2, QWidget *parent = nullptr);

    double dotSize() const;
    int count() const { return _count; }
    QColor dotColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<TextStyle> _style;
    int _count;
    double _spacing;
};
