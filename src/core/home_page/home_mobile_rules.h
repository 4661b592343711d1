#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "common/records/bill.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The rules of the narrow-window home that need no widget: which tab pages
// exist for the two navigation switches, where the current tab goes when a
// switch changes, what the tab bar and the bill tab's app bar hold, and
// which head cards the bill tab shows.
namespace HomeMobileRules {

enum class TabPage { Bill, Statistics, Asset, Mine, Empty, None };

// Pages 0 to 3 for the switches; None where the list ends.
std::array<TabPage, 4> tabPages(bool minimalNavigation, bool assetSwitch);

// The side-navigation key that shows what a tab page showed, so that a
// window widened from the narrow home opens where the user was: the
// accounts for the asset tab, the home content for every other tab.
QString navKeyForTab(TabPage page);
// The other way: the tab a window narrowed from the side-navigation home
// opens on, the asset tab for the accounts when the tabs have one, else the
// bills.
int tabForNavKey(const QString &key, bool minimalNavigation, bool assetSwitch);

// The tab index to move to after a build with the asset switch `asset`
// while tab `index` is current; none when it stays. `lastAsset` is the
// switch the previous build saw (none before the first) and is updated.
std::optional<int> tabIndexTarget(std::optional<bool> &lastAsset, bool asset, int index);

inline int mineIndex(bool assetSwitch)
{
    return assetSwitch ? 3 : 2;
}
// The semantics identifier of the tab of page `index`.
QString tabSemantics(int index, bool assetSwitch);

struct TabBarItem {
    bool isAdd = false;
    int index = -1; // the page index of a tab
    QString identifier;
    QString label;
    QString icon;
    QString selectedIcon;
};
// The bar's items, left to right.
QList<TabBarItem> tabBarItems(bool minimalNavigation, bool assetSwitch);
// The five-item bar spans the window; the others are a fixed pill.
inline bool tabBarSpansWidth(bool minimalNavigation, bool assetSwitch)
{
    return !minimalNavigation && assetSwitch;
}

// Minimal navigation without the asset switch has no tab bar: the floating
// add button takes its place.
inline bool hasTabBar(bool minimalNavigation, bool assetSwitch)
{
    return !(minimalNavigation && !assetSwitch);
}
inline bool bottomControlsHidden(bool sheetVisible, int index, bool selecting)
{
    return sheetVisible || (index == 0 && selecting);
}
inline bool floatingAddButtonExists(bool minimalNavigation, bool assetSwitch, bool hidden, int index)
{
    return minimalNavigation && !assetSwitch && !hidden && index == 0;
}

// The bill tab's app-bar buttons beyond search and calendar: exactly those
// the tab bar lacks.
struct AppBarActions {
    bool statistics = false;
    bool mine = false;
    bool operator==(const AppBarActions &) const = default;
};
inline AppBarActions appBarActions(bool minimalNavigation, bool assetSwitch)
{
    return { minimalNavigation, minimalNavigation || !assetSwitch };
}

// Head cards of the bill tab, by kind.
enum HeadKind {
    kLoginTips = 17,
    kPeriodHeader = 18,
    kBudget = 19,
    kBaoXiao = 20,
    kEmptyHint = 21,
    kWeekly = 23,
    kSyncEntry = 24,
};
// `rows`: the rows of the period list; `baoxiaoBeforeRefunds`: the period's
// reimbursable expenses at their full amounts.
QList<int> headItems(bool signedIn, qsizetype rows, double baoxiaoBeforeRefunds);

// Whether the bill belongs in the bill tab: the current book and within the
// period's bounds under the book's range setting, both ends included.
bool inShownPeriod(const Bill &bill, const DateFilter &period, const Book &book);

// The top gradient's progress after a vertical scroll to `offset`: offset
// over 72, within 0..1, taken only when it moves by more than 0.02.
double gradientProgress(double current, double offset);

// The time of a new expense opened from a day group's header: that day
// (the group's time + 2 s, local) at the current time of day.
qint64 entryTimeForGroup(qint64 groupTime);

} // namespace HomeMobileRules
