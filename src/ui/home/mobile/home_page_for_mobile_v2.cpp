/*
 * Builds the narrow home from two switches and a tab index, and keeps its pages and bottom
 * controls in step with them. Signals from the switches, the tab state, the sheet counter and bill
 * selection lead to rebuild(), which makes the pages anew only when the switch pair changed,
 * replaces the tab bar, and adds or retires the floating button. ContentState owns the tab index
 * and the add actions; the bar and the button reach it through guarded callbacks. Geometry is set
 * by hand in placeControls(), so whatever changes a control's size, place or slide must end there.
 */
#include "ui/home/mobile/home_page_for_mobile_v2.h"

#include "core/batch/bill_batch_notifier.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "ui/base/animations.h"
#include "ui/base/ui_base.h"
#include "ui/home/mobile/content_state.h"
#include "ui/home/mobile/home_add_button.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_tab_bar_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

using HomeMobileRules::TabPage;

namespace {
constexpr int kFabDiameter = 50;
constexpr int kFabFadeMs = 140;
constexpr int kFabSlideMs = 180;
constexpr int kFabScaleMs = 200;
constexpr int kFabMargin = 16;

// A tab page that another feature builds, by its route name, taken out of
// its route frame; until the feature exists, the page that says so.
QWidget *embeddedRoutePage(RouteName name, const QVariantMap &args)
{
    // A route that yields no content gets a plain empty widget, so makePage() can hand its result
    // to the stack without a null check.
    QWidget *content = NamedRoutes::buildContent(name, args);
    return content ? content : new QWidget;
}
// Hides at once but deletes only when control is back in the event loop, because the widget may
// still be on the call stack, handling the click that led here.
void dropLater(QWidget *w)
{
    if (!w)
        return;
    w->hide();
    w->deleteLater();
}
} // namespace

HomePageForMobileV2::HomePageForMobileV2(QWidget *parent)
    : QWidget(parent)
    , _state(new ContentState(this))
{
    setObjectName(QStringLiteral("home_v2_mobile"));
    auto &switches = HomeSwitchProviders::instance();
    _assetWatch = switches.assetSwitchProvider.watch();
    _minimalWatch = switches.minimalBottomNavigationProvider.watch();
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("home_v2_page_view"));

    // Switch changes are gathered: if both switches change in one turn of the event loop, the
    // first queues a rebuild and the second finds _rebuildQueued set. The flag is cleared before
    // rebuild(), so a change made during it can queue another.
    const auto later = [this] {
        if (_rebuildQueued)
            return;
        _rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            _rebuildQueued = false;
            rebuild();
        });
    };
    connect(&switches.assetSwitchProvider, &SwitchProvider::changed, this, later);
    connect(&switches.minimalBottomNavigationProvider, &SwitchProvider::changed, this, later);
    // The bottom controls follow sheets and the selection at once.
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] { rebuild(); });
    connect(&visibleSheetV2CountProvider(), &VisibleSheetV2CountNotifier::hasVisibleChanged, this,
        [this] { rebuild(); });
    // A window narrowed from the side-navigation home stays where the user was.
    _state->setTabIndex(HomeMobileRules::tabForNavKey(leftSideIndexProvider().value(),
        switches.minimalBottomNavigationProvider.value(), switches.assetSwitchProvider.value()));
    // Connected after the starting tab is set, so that first setTabIndex() neither writes the
    // navigation key back nor rebuilds before the constructor is ready.
    connect(_state, &ContentState::tabIndexChanged, this, [this](int index) {
        // A wider window opens on what this tab showed (the key is not
        // read while the narrow home shows).
        auto &sw = HomeSwitchProviders::instance();
        const auto kinds = HomeMobileRules::tabPages(
            sw.minimalBottomNavigationProvider.value(), sw.assetSwitchProvider.value());
        // The index is checked against the page list of the present switches, since it may have
        // been chosen under another combination with a different number of tabs.
        if (index >= 0 && index < int(kinds.size()))
            leftSideIndexProvider().set(HomeMobileRules::navKeyForTab(kinds[size_t(index)]));
        rebuild();
    });
    connect(_state, &ContentState::addButtonVisibleChanged, this, [this](bool visible) { showFab(visible); });
    // The pages must exist before the jump: jumpToPage() ignores an index outside the stack, and
    // the stack is empty until the first rebuild.
    rebuild();
    jumpToPage(_state->tabIndex());
}

HomePageForMobileV2::~HomePageForMobileV2() = default;

void HomePageForMobileV2::setCurrentPage(int index)
{
    _state->setCurrentPage(index);
}

// Gives null for an index outside 0 to 3, and also for a slot the present switches leave unused.
QWidget *HomePageForMobileV2::pageAt(int index) const
{
    return index >= 0 && index < 4 ? _pageAt[size_t(index)] : nullptr;
}

int HomePageForMobileV2::currentPageIndex() const
{
    return _pages->currentIndex();
}

void HomePageForMobileV2::jumpToPage(int index)
{
    if (index >= 0 && index < _pages->count())
        _pages->setCurrentIndex(index);
}

void HomePageForMobileV2::scrollCurrentToTop()
{
    QWidget *page = _pages->currentWidget();
    if (!page)
        return;
    // The bill tab has its own way to the top; on other pages the first scroll area found among
    // the descendants is scrolled, and a page without one is left as it is.
    if (page == _billTab) {
        _billTab->scrollToTop();
        return;
    }
    if (auto *area = page->findChild<QAbstractScrollArea *>())
        commonScrollToTop(area);
}

// The page comes back without a parent; the stack takes ownership when rebuildPages() adds it.
QWidget *HomePageForMobileV2::makePage(TabPage kind)
{
    switch (kind) {
    case TabPage::Bill: {
        // The bill tab lives on across tab switches and is made anew only
        // with the page view.
        auto *bill = new HomeBillSubPageV2();
        _billTab = bill;
        return bill;
    }
    case TabPage::Statistics:
        return embeddedRoutePage(Routes::kHomeStatSubV2,
            { { QStringLiteral("dateFilter"), QVariant::fromValue(homeTimeProvider().value()) },
                { QStringLiteral("showBack"), false } });
    case TabPage::Asset:
        if (NamedRoutes::has(Routes::kHomeAssetSubV2))
            return embeddedRoutePage(Routes::kHomeAssetSubV2, {});
        // Until the asset tab exists, the account list is its page.
        return embeddedRoutePage(Routes::kAssetList, {});
    case TabPage::Mine:
        return embeddedRoutePage(Routes::kHomeMineSubV2, { { QStringLiteral("showBack"), false } });
    case TabPage::Empty:
    case TabPage::None:
        break;
    }
    // An empty slot still needs a widget, because a tab index is used directly as a stack index.
    // Without it, the pages after the slot would move down by one.
    auto *empty = new QWidget;
    empty->setMaximumSize(0, 0);
    return empty;
}

// Rebuilds the stack only when the switch pair differs from the one it was built for, so the
// frequent calls from rebuild() keep the pages and their scroll positions. _pagesKey starts unset,
// so the first call builds.
void HomePageForMobileV2::rebuildPages(bool asset, bool minimal)
{
    const std::pair<bool, bool> key { asset, minimal };
    if (_pagesKey == key)
        return;
    // Read before the stack is emptied, as removing pages changes the current index. On the first
    // build it is -1, which the clamp below turns into 0; an index of 3 with three new pages
    // becomes 2.
    const int keep = _pages->currentIndex();
    _pagesKey = key;
    // removeWidget() only takes a page out of the stack and does not delete it, so each page is
    // deleted separately, once the running event is over.
    while (_pages->count() > 0) {
        QWidget *w = _pages->widget(0);
        _pages->removeWidget(w);
        w->deleteLater();
    }
    _pageAt = {};
    const auto kinds = HomeMobileRules::tabPages(minimal, asset);
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The list ends at the first None. Filled slots therefore have no gaps, and _pageAt[i] is
        // the same widget as stack page i; the slots after it stay null.
        if (kinds[i] == TabPage::None)
            break;
        QWidget *page = makePage(kinds[i]);
        _pageAt[i] = page;
        _pages->addWidget(page);
    }
    // The new page view opens at the page the previous one showed.
    _pages->setCurrentIndex(std::clamp(keep, 0, _pages->count() - 1));
}

// Brings pages, tab bar and floating button in line with the current state. It may run many times
// in a row, so the pages and the button are kept when they still fit, while the bar is made anew
// on each pass that needs one.
void HomePageForMobileV2::rebuild()
{
    auto &switches = HomeSwitchProviders::instance();
    const bool asset = switches.assetSwitchProvider.value();
    const bool minimal = switches.minimalBottomNavigationProvider.value();
    const int index = _state->tabIndex();

    // A switch change can call for another tab. The move waits for the event loop because changing
    // the tab index leads back into rebuild(), which would otherwise run inside this unfinished
    // pass.
    if (const auto target = HomeMobileRules::tabIndexTarget(_state->lastAssetSwitch(), asset, index)) {
        const int to = *target;
        QPointer<HomePageForMobileV2> self = this;
        QTimer::singleShot(0, this, [self, to] {
            if (!self)
                return;
            self->_state->setTabIndex(to);
            self->jumpToPage(to);
        });
    }
    rebuildPages(asset, minimal);

    _hidden = HomeMobileRules::bottomControlsHidden(
        hasVisibleSheetV2Provider(), index, billBatchProvider().state().isSelectionMode());

    if (HomeMobileRules::hasTabBar(minimal, asset)) {
        HomePageTabBarV2::Options o;
        o.assetSwitch = asset;
        o.minimalNavigation = minimal;
        o.currentIndex = index;
        // The callbacks hold a guarded pointer to the state instead of this page, so a late tap on
        // a bar awaiting deletion does nothing once the state is gone.
        QPointer<ContentState> state = _state;
        o.onTabSelected = [state](int i) {
            if (state)
                state->onTabSelected(i);
        };
        o.onAdd = [state] {
            if (state)
                state->_openExpenseBill();
        };
        o.onAddLongPress = [state] {
            if (state)
                state->_openIncomeBill();
        };
        // Keyboard focus stays on the tab the user was on.
        QString focused;
        // The focused button's object name is taken before the old bar goes, then used to find its
        // counterpart in the new one. Nothing is restored if the focus was outside the bar or the
        // button had no name.
        QWidget *focus = window()->focusWidget();
        if (_tabBar && focus && _tabBar->isAncestorOf(focus))
            focused = focus->objectName();
        // The old bar may be the sender of what rebuilds: it goes later.
        dropLater(_tabBar.data());
        // A child created after its parent is shown starts hidden, so its visibility is set
        // explicitly, from the _hidden worked out above.
        _tabBar = new HomePageTabBarV2(o, this);
        _tabBar->setVisible(!_hidden);
        if (!focused.isEmpty())
            if (auto *again = _tabBar->findChild<QWidget *>(focused))
                again->setFocus(Qt::TabFocusReason);
    } else if (_tabBar) {
        dropLater(_tabBar.data());
        _tabBar = nullptr;
    }

    // Three outcomes: needed but missing creates the button, present but unneeded retires it, and
    // anything else leaves the button and its running animations alone.
    const bool fab = HomeMobileRules::floatingAddButtonExists(minimal, asset, _hidden, index);
    if (fab && !_fab) {
        HomeAddButton::Options o;
        o.identifier = QStringLiteral("add_transaction_button");
        o.diameter = kFabDiameter;
        o.iconSize = 30;
        o.elevated = true;
        QPointer<ContentState> state = _state;
        o.onAdd = [state] {
            if (state)
                state->_openExpenseBill();
        };
        o.onAddLongPress = [state] {
            if (state)
                state->_openIncomeBill();
        };
        _fab = new HomeAddButton(o, this);
        _fab->setGraphicsEffect(new QGraphicsOpacityEffect(_fab));
        // A new button takes the fade and slide values straight from the state, without playing
        // showFab(), so one made while the add button is hidden starts transparent and slid down.
        _fabShown = _fabOpacity = _state->addButtonVisible() ? 1 : 0;
        _fab->setAttribute(Qt::WA_TransparentForMouseEvents, !_state->addButtonVisible());
        _fab->show();
        // It comes and goes with a scaling transition.
        QPointer<HomeAddButton> coming = _fab;
        // Scale 0 is set before the animation starts, so the button is not painted once at full
        // size first.
        _fab->setScale(0);
        Animations::run(_fab, 0, 1, kFabScaleMs, QEasingCurve::OutCubic, [coming](double v) {
            if (coming)
                coming->setScale(v);
        });
    } else if (!fab && _fab) {
        QPointer<HomeAddButton> leaving = _fab;
        // _fab is cleared before the button shrinks, so a rebuild in the meantime can create a
        // fresh one. The leaving button also loses its clicks and its object name, so that a
        // lookup by name does not find it.
        _fab = nullptr;
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        leaving->setObjectName(QString());
        // Starts from the present scale: a button retired while still growing, say at 0.4, shrinks
        // from 0.4 instead of jumping to 1. It is deleted when the animation ends.
        Animations::run(
            leaving, leaving->scale(), 0, kFabScaleMs, QEasingCurve::InCubic,
            [leaving](double v) {
                if (leaving)
                    leaving->setScale(v);
            },
            [leaving] { dropLater(leaving.data()); });
    }
    placeControls();
}

void HomePageForMobileV2::showFab(bool visible)
{
    if (!_fab)
        return;
    QPointer<HomePageForMobileV2> self = this;
    // Clicks follow the target state at once, so a button that is still fading out no longer takes
    // a tap meant for the page under it.
    _fab->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    const double to = visible ? 1.0 : 0.0;
    // Both animations start from the stored values and not from 0 or 1, so a reversal halfway
    // carries on from where the button is. The fade takes 140 ms and the slide 180 ms, each
    // calling placeControls() per step.
    Animations::run(_fab, _fabOpacity, to, kFabFadeMs, QEasingCurve::Linear, [self](double v) {
        if (!self)
            return;
        self->_fabOpacity = v;
        self->placeControls();
    });
    Animations::run(_fab, _fabShown, to, kFabSlideMs, QEasingCurve::OutCubic, [self](double v) {
        if (!self)
            return;
        self->_fabShown = v;
        self->placeControls();
    });
}

void HomePageForMobileV2::placeControls()
{
    // The pages fill the whole window and the controls are raised over them, so page content runs
    // on underneath the bar and the button.
    _pages->setGeometry(rect());
    if (_tabBar) {
        _tabBar->setGeometry(_tabBar->placeIn(size()));
        _tabBar->raise();
    }
    if (_fab) {
        const QSize s = _fab->sizeHint();
        // Bottom centre at the usual floating margin, moved 8 down; it slides
        // down by 1.2 of its height as it fades.
        const int baseY = height() - kFabMargin - s.height() + 8;
        // With a 50-high button in an 800-high window, baseY is 800 - 16 - 50 + 8 = 742. Fully
        // hidden, the slide adds 1.2 * 50 = 60, which puts its top at 802, just past the bottom
        // edge.
        const int slide = int((1 - _fabShown) * 1.2 * s.height());
        _fab->setGeometry((width() - s.width()) / 2, baseY + slide, s.width(), s.height());
        if (auto *fx = qobject_cast<QGraphicsOpacityEffect *>(_fab->graphicsEffect()))
            fx->setOpacity(std::clamp(_fabOpacity, 0.0, 1.0));
        _fab->raise();
    }
}

void HomePageForMobileV2::resizeEvent(QResizeEvent *)
{
    placeControls();
}

void HomePageForMobileV2::showEvent(QShowEvent *)
{
    placeControls();
}
