#pragma once

#include <QSizeF>

// What the home page shows for the account and the window's size, chosen
// afresh on every build.
struct HomeLayoutChoice {
    enum class Kind { TokenRefresh, Desktop, TabletLandscape, Mobile };
    Kind kind = Kind::Mobile;
    // Width of the navigation column; 0 when there is none.
    int leftWidth = 0;
    // The column carries the search item.
    bool showSearch = false;
    // A 1-wide gap between the column and the pane.
    int spacer = 0;

    bool sideNavigation() const { return kind == Kind::Desktop || kind == Kind::TabletLandscape; }
    bool operator==(const HomeLayoutChoice &) const = default;
};

class HomeLayoutRules {
public:
    static constexpr int kDesktopLeftWidth = 160;
    static constexpr int kBroadTabletLeftWidth = 130;

    // `needTokenRefresh` wins over every size.
    static HomeLayoutChoice choose(bool needTokenRefresh, QSizeF window);
    // A user record and a token are held, but the token text is empty: the
    // account predates the current sign-in and must sign in again.
    static bool needTokenRefresh();
};
