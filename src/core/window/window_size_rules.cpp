/*
 * Computes the window's starting size and position from stored values and display sizes. It works
 * on plain numbers and keeps no state.
 */
#include "core/window/window_size_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

QSizeF WindowSizeRules::smallestVisibleSize(const std::vector<DisplayArea> &displays)
{
    double w = std::numeric_limits<double>::infinity();
    double h = std::numeric_limits<double>::infinity();
    for (const auto &d : displays) {
        // A visible size with a zero or negative side counts as not reported, so the full size is
        // used.
        const QSizeF s = d.visibleSize && !d.visibleSize->isEmpty() ? *d.visibleSize : d.size;
        w = std::min(w, s.width());
        h = std::min(h, s.height());
    }
    return { w, h };
}

namespace {
double usable(std::optional<double> stored, double fallback)
{
    if (!stored || !std::isfinite(*stored) || *stored <= 0)
        return fallback;
    return *stored;
}

int clampedDimension(double stored, double monitor, int minimum)
{
    double v = stored;
    // An infinite monitor size, as smallestVisibleSize gives without displays, sets no upper
    // limit.
    if (std::isfinite(monitor) && monitor > 0)
        v = std::min(v, monitor);
    // The minimum is applied last and wins: a stored width of 1200 on a monitor 300 wide gives
    // 400.
    return std::max(minimum, static_cast<int>(std::floor(v)));
}
} // namespace

QSize WindowSizeRules::initialSize(
    std::optional<double> storedWidth, std::optional<double> storedHeight, QSizeF monitor)
{
    const double w = usable(storedWidth, kDefaultWidth);
    const double h = usable(storedHeight, kDefaultHeight);
    return { clampedDimension(w, monitor.width(), kMinWidth),
        clampedDimension(h, monitor.height(), kMinHeight) };
}

QRect WindowSizeRules::centredIn(QSize size, QRect area)
{
    // A width of 1200 in an area of 1920 starts 360 from its left edge; a window larger than the
    // area starts outside it.
    const int x = area.x() + (area.width() - size.width()) / 2;
    const int y = area.y() + (area.height() - size.height()) / 2;
    return { x, y, size.width(), size.height() };
}
