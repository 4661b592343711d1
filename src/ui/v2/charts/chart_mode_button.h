#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

// The bar/line switch of a period chart: a 44 square that shows the glyph of
// the mode a tap turns to (the bars while the line shows, and back).
class ChartModeButton : public DVTappable {
public:
    // `mode` gives the chart's mode when the button paints: 1 is the line.
    ChartModeButton(std::function<int()> mode, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<int()> _mode;
};
