#pragma once

#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_switch_providers.h"
#include "ui/home/mobile/home_add_button.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_tab_bar_v2.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ContentState;
class QStackedWidget;

// The root page of the narrow-window layout: the tab pages (bill,
// statistics, asset, mine) in a page view that only code moves, the
// floating tab bar with its add button, or, under minimal navigation
// without the asset switch, a floating add button alone. The bottom
// controls hide while a sheet is open or bills are being selected.
class HomePageForMobileV2 : public QWidget {
    Q_OBJECT
public:
    explicit HomePageForMobileV2(QWidget *parent = nullptr);
    ~HomePageForMobileV2() override;

    ContentState *state() const { return _state; }
    // The account's choice changed: the tab goes back to the bills.
    Q_INVOKABLE void setCurrentPage(int index);

    // The page view's pages for the present switches (none past the list).
    QWidget *pageAt(int index) const;
    int currentPageIndex() const;
    HomeBillSubPageV2 *billTab() const { return _billTab; }
    HomePageTabBarV2 *tabBar() const { return _tabBar; }
    HomeAddButton *floatingAddButton() const { return _fab; }
    bool bottomControlsHidden() const { return _hidden; }
    double floatingAddButtonOpacity() const { return _fabOpacity; }

    // Moves the page view at once, without animation.
    void jumpToPage(int index);
    void scrollCurrentToTop();

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void rebuild();
    void rebuildPages(bool asset, bool minimal);
    QWidget *makePage(HomeMobileRules::TabPage kind);
    void placeControls();
    void showFab(bool visible);

    ContentState *_state;
    std::unique_ptr<SwitchProvider::Watch> _assetWatch;
    std::unique_ptr<SwitchProvider::Watch> _minimalWatch;
    QStackedWidget *_pages = nullptr;
    std::optional<std::pair<bool, bool>> _pagesKey;
    std::array<QWidget *, 4> _pageAt {};
    QPointer<HomeBillSubPageV2> _billTab;
    QPointer<HomePageTabBarV2> _tabBar;
    std::optional<std::pair<bool, bool>> _tabBarKey;
    QPointer<HomeAddButton> _fab;
    bool _hidden = false;
    double _fabShown = 1; // 0: slid down
    double _fabOpacity = 1;
    bool _rebuildQueued = false;
};
