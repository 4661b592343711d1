#pragma once

#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>

// The width classes every screen asks about. Sizes are logical pixels of the
// window; `constraints` is the maximum width of the pane a view is laid out in
// (ignored when absent or infinite, so the window width decides).
class Responsive {
public:
    enum class Layout { Mobile, Tablet, Desktop };

    static constexpr double kMobileBelow = 500;
    static constexpr double kDesktopFrom = 1100;
    static constexpr double kSmallTabletBelow = 768;

    static double layoutWidth(QSizeF window, std::optional<double> constraints = std::nullopt);
    static bool isMobile(QSizeF window, std::optional<double> constraints = std::nullopt);
    static bool isTablet(QSizeF window, std::optional<double> constraints = std::nullopt);
    static bool isDesktop(QSizeF window, std::optional<double> constraints = std::nullopt);
    static bool isSmallTablet(QSizeF window, std::optional<double> constraints = std::nullopt);
    static bool isSmallPhone(QSizeF window);
    static bool isTinySquareScreen(QSizeF window);
    static bool isBroadScreen(QSizeF window);
    static bool isLandscape(QSizeF window);

    // Read once through `read` and kept for the process (a later monitor
    // change does not alter it, matching what image sizes were computed with).
    static double devicePixelRatio(const std::function<double()> &read);
    static void resetDevicePixelRatioForTest();

    static double getItemSlideRatio(QSizeF window);
    static double getAssetItemSlideRatio(QSizeF window, bool hasThirdAction);

    // Which of the three children a responsive view shows: always by the
    // window width, never by the pane it sits in.
    static Layout layoutFor(QSizeF window);
    // The two-way chooser: wide for tablet and desktop widths.
    static bool isWide(QSizeF window);
    // Height of the spacer after the last row of long lists.
    static double listFooterHeight(QSizeF window, bool large);
};

class ResponsiveExt {
public:
    // Column count and item aspect ratio of the summary grids.
    static std::pair<int, double> getGridItemColumnAndRatio(QSizeF window);
    // Aspect ratio of the asset value and trend charts.
    static double getChartRatio(QSizeF window);
};
