/*
 * Keeps the tab index and the add button's visibility for the narrow home, and tells listeners
 * when either changes. A tab tap goes through setCurrentPage, which tidies up the bill tab's state
 * before it stores the index and moves the page. The page is held weakly, so calls that need it
 * check it first.
 */
#include "ui/home/mobile/content_state.h"

#include "core/batch/bill_batch_notifier.h"
#include "core/home_page/home_switch_providers.h"
#include "ui/home/duties/home_page_duties.h"
#include "ui/home/mobile/home_add_button.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/mobile/home_page_tab_bar_v2.h"
#include "ui/navigator/named_routes.h"

ContentState::ContentState(HomePageForMobileV2 *page)
    : QObject(page)
    , _page(page)
{
    setObjectName(QStringLiteral("home_v2_content_state"));
}

void ContentState::setCurrentPage(int index)
{
    if (index != 0 && billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
    if (index != 0 && !_addButtonVisible) {
        // No rebuild of its own: the switch below rebuilds.
        _addButtonVisible = true;
        emit addButtonVisibleChanged(true);
    }
    setTabIndex(index);
    // Runs even when the index was already current and setTabIndex did nothing, so the page is
    // still brought to that tab.
    if (_page)
        _page->jumpToPage(index);
}

void ContentState::setTabIndex(int index)
{
    if (_tabIndex == index)
        return;
    // Stored before the signal, so a slot that reads tabIndex() sees the new tab.
    _tabIndex = index;
    emit tabIndexChanged(index);
}

void ContentState::setBillFabVisible(bool visible)
{
    // Scroll changes reported while the page is hidden are dropped, so they cannot hide the button
    // behind another screen.
    if (visible == _addButtonVisible || !_page || !_page->isVisible())
        return;
    _addButtonVisible = visible;
    emit addButtonVisibleChanged(visible);
}

void ContentState::restorePageAfterAssetSettings()
{
    auto &switches = HomeSwitchProviders::instance();
    if (switches.minimalBottomNavigationProvider.value())
        return;
    setCurrentPage(switches.assetSwitchProvider.value() ? 3 : 0);
}

void ContentState::onTabSelected(int index)
{
    if (index == _tabIndex)
        _scrollToTop();
    else
        setCurrentPage(index);
}

void ContentState::_scrollToTop()
{
    if (_page)
        _page->scrollCurrentToTop();
}

void ContentState::_openExpenseBill()
{
    NamedRoutes::push(Routes::kSubmitBill, {}, _page);
}

void ContentState::_openIncomeBill()
{
    NamedRoutes::push(Routes::kSubmitBill, { { QStringLiteral("initType"), 1 } }, _page);
}

ContentState *homeV2MobileKey()
{
    auto *page = qobject_cast<HomePageForMobileV2 *>(HomePageDuties::homeV2MobileKey().data());
    return page ? page->state() : nullptr;
}
