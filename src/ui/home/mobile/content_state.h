#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class HomePageForMobileV2;

// The state of the narrow home: the current tab, whether the floating add
// button shows, and the asset switch the last build saw. Other screens
// reach it through homeV2MobileKey() to switch tabs.
class ContentState : public QObject {
    Q_OBJECT
public:
    explicit ContentState(HomePageForMobileV2 *page);

    int tabIndex() const { return _tabIndex; }
    bool addButtonVisible() const { return _addButtonVisible; }
    std::optional<bool> &lastAssetSwitch() { return _lastAssetSwitch; }

    // Ends a multi-selection when leaving the bill tab, shows the add
    // button again, then moves to the tab at once.
    Q_INVOKABLE void setCurrentPage(int index);
    // The bill tab's scroll listener; a change while the page is shown rebuilds.
    void setBillFabVisible(bool visible);
    // After the asset-management settings: the asset tab when the asset
    // switch is on, else the bill tab (nothing under minimal navigation).
    void restorePageAfterAssetSettings();
    // A tap on a tab: the current one scrolls to the top, another switches.
    void onTabSelected(int index);

    void _scrollToTop();
    void _openExpenseBill();
    void _openIncomeBill();

    // The tab index set by the adjustment after a build.
    void setTabIndex(int index);

signals:
    void tabIndexChanged(int index);
    void addButtonVisibleChanged(bool visible);

private:
    QPointer<HomePageForMobileV2> _page;
    int _tabIndex = 0;
    bool _addButtonVisible = true;
    std::optional<bool> _lastAssetSwitch;
};

// The state of the narrow home on screen; none while it is not shown.
ContentState *homeV2MobileKey();
