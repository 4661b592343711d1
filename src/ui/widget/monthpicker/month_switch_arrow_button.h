#pragma once

#include "ui/base/dv_tappable.h"

#include <QIcon>

#include <functional>
#include <optional>

// The small rounded previous / next button of the statistics date bar: an
// arrow (or the given icon) with 8 × 4 of inset on the surface colour.
class MonthSwitchArrowButton : public DVTappable {
public:
    MonthSwitchArrowButton(bool isLeft, std::function<void()> onTap, QIcon icon = {},
        std::optional<double> iconSize = std::nullopt, QWidget *parent = nullptr);

    bool isLeft() const { return _isLeft; }
    double iconSize() const { return _iconSize.value_or(24); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _isLeft;
    QIcon _icon;
    std::optional<double> _iconSize;
};
