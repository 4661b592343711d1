#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <vector>

// One display as the window set-up sees it: its full size and, when it
// reports one, the size without task bars.
struct DisplayArea {
    QSizeF size;
    std::optional<QSizeF> visibleSize;
};

struct WindowSizeRules {
    static constexpr double kDefaultWidth = 1200;
    static constexpr double kDefaultHeight = 700;
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 500;

    // The smallest usable width and the smallest usable height over all
    // displays (they may come from different displays); infinite when none.
    static QSizeF smallestVisibleSize(const std::vector<DisplayArea> &displays);

    // The stored size (absent entries take the defaults) clamped per dimension
    // to `monitor`, then raised to the minimum size. A stored value that is not
    // a finite positive number is treated as absent, so a damaged entry cannot
    // give a window of no size.
    static QSize initialSize(
        std::optional<double> storedWidth, std::optional<double> storedHeight, QSizeF monitor);

    // Top-left corner that centres a window of `size` in `area`.
    static QRect centredIn(QSize size, QRect area);
};
