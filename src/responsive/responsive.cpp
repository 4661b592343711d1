/*
 * Sorts window sizes into width classes and derives grid, chart and spacing numbers from them. By
 * width, 500 up to but not including 1100 is tablet and 1100 or more is desktop; small tablet is
 * the lower part of the tablet range. Apart from the cached pixel ratio, results depend on the
 * arguments alone.
 */
#include "responsive/responsive.h"

#include <algorithm>
#include <cmath>

namespace {
double cachedDevicePixelRatio = 0;

double shorterSide(QSizeF s)
{
    return std::min(s.width(), s.height());
}
double longerSide(QSizeF s)
{
    return std::max(s.width(), s.height());
}
} // namespace

double Responsive::layoutWidth(QSizeF window, std::optional<double> constraints)
{
    if (constraints && std::isfinite(*constraints))
        return *constraints;
    return window.width();
}

// Without constraints the shorter side decides, so a phone held sideways stays mobile: 800x400 is
// mobile here and also a tablet by isTablet(), which looks at the width. With constraints the
// width decides.
bool Responsive::isMobile(QSizeF window, std::optional<double> constraints)
{
    if (constraints)
        return layoutWidth(window, constraints) < kMobileBelow;
    return shorterSide(window) < kMobileBelow;
}

bool Responsive::isTablet(QSizeF window, std::optional<double> constraints)
{
    const double w = layoutWidth(window, constraints);
    return w >= kMobileBelow && w < kDesktopFrom;
}

bool Responsive::isDesktop(QSizeF window, std::optional<double> constraints)
{
    return layoutWidth(window, constraints) >= kDesktopFrom;
}

bool Responsive::isSmallTablet(QSizeF window, std::optional<double> constraints)
{
    const double w = layoutWidth(window, constraints);
    return w >= kMobileBelow && w < kSmallTabletBelow;
}

bool Responsive::isSmallPhone(QSizeF window)
{
    return window.width() <= 375;
}

bool Responsive::isTinySquareScreen(QSizeF window)
{
    const double s = shorterSide(window);
    const double l = longerSide(window);
    // The check s > 0 comes before the division. 320x360 gives 1.125 and passes; 320x400 gives
    // 1.25 and does not.
    return s <= 360 && s > 0 && l / s <= 1.15;
}

bool Responsive::isBroadScreen(QSizeF window)
{
    const double s = shorterSide(window);
    const double l = longerSide(window);
    return (s > 439 && s < 441 && l > 706 && l < 708) || (s > 459 && s < 461 && l == 672)
        || (s > 664 && s < 666 && l > 939 && l < 941);
}

bool Responsive::isLandscape(QSizeF window)
{
    return window.width() > window.height();
}

double Responsive::devicePixelRatio(const std::function<double()> &read)
{
    // 0 means not read yet. A reading of 0 or less is not kept, so the next call reads again; the
    // fallback of 1.0 is kept.
    if (cachedDevicePixelRatio > 0)
        return cachedDevicePixelRatio;
    cachedDevicePixelRatio = read ? read() : 1.0;
    return cachedDevicePixelRatio;
}

void Responsive::resetDevicePixelRatioForTest()
{
    cachedDevicePixelRatio = 0;
}

double Responsive::getItemSlideRatio(QSizeF window)
{
    return isMobile(window) ? 0.7 : 0.5;
}

double Responsive::getAssetItemSlideRatio(QSizeF window, bool hasThirdAction)
{
    if (!isMobile(window))
        return 0.5;
    return hasThirdAction ? 0.85 : 0.7;
}

Responsive::Layout Responsive::layoutFor(QSizeF window)
{
    if (isDesktop(window))
        return Layout::Desktop;
    if (isTablet(window))
        return Layout::Tablet;
    return Layout::Mobile;
}

bool Responsive::isWide(QSizeF window)
{
    return isDesktop(window) || isTablet(window);
}

double Responsive::listFooterHeight(QSizeF window, bool large)
{
    if (!isWide(window))
        return 12;
    return large ? 150 : 64;
}

// Small tablets must be tested before tablets, whose range contains them: a width of 600 gets 3
// columns, 900 gets 4 and 1200 gets 6.
std::pair<int, double> ResponsiveExt::getGridItemColumnAndRatio(QSizeF window)
{
    if (Responsive::isSmallTablet(window))
        return { 3, 2.8 };
    if (Responsive::isTablet(window))
        return { 4, 3.0 };
    if (Responsive::isDesktop(window))
        return { 6, 2.4 };
    return { 2, Responsive::isSmallPhone(window) ? 2.4 : 3.3 };
}

double ResponsiveExt::getChartRatio(QSizeF window)
{
    if (Responsive::isTablet(window))
        return 3.6;
    if (Responsive::isDesktop(window))
        return 4.8;
    return 2.0;
}
