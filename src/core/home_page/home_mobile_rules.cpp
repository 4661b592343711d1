/*
 * Works out the narrow home's tabs, head cards, entry times and scroll effects as plain functions
 * of their arguments, the clock and the translated labels. Tab positions depend on the two
 * navigation switches, and tabPages is the table that tabForNavKey searches. The one state that
 * lasts between calls, the last asset switch seen, belongs to the caller of tabIndexTarget.
 */
#include "core/home_page/home_mobile_rules.h"

#include "bean/book_config.h"
#include "common/time/clock.h"
#include "core/home_page/left_side_index_provider.h"
#include "generated/l10n/s.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace HomeMobileRules {

// The asset page stays at index 2 in both navigation styles, because minimal navigation fills
// index 1 with an empty page instead of closing the gap.
std::array<TabPage, 4> tabPages(bool minimalNavigation, bool assetSwitch)
{
    if (minimalNavigation)
        return { TabPage::Bill, TabPage::Empty, assetSwitch ? TabPage::Asset : TabPage::Empty,
            TabPage::None };
    if (assetSwitch)
        return { TabPage::Bill, TabPage::Statistics, TabPage::Asset, TabPage::Mine };
    return { TabPage::Bill, TabPage::Statistics, TabPage::Mine, TabPage::None };
}

QString navKeyForTab(TabPage page)
{
    return page == TabPage::Asset ? HomeNavKey::assets : HomeNavKey::bills;
}

int tabForNavKey(const QString &key, bool minimalNavigation, bool assetSwitch)
{
    const auto pages = tabPages(minimalNavigation, assetSwitch);
    // Empty and None must be skipped, because navKeyForTab answers the bills key for them as well.
    // The assets key gives 2 when the tabs have an asset page and otherwise falls to 0.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] != TabPage::None && pages[i] != TabPage::Empty && navKeyForTab(pages[i]) == key)
            return int(i);
    return 0;
}

// The first call just records the switch, so it sees no change. Switching assets on at index 2
// moves to 3, where the Mine page now lies; switching them off at 2 or 3 returns to the bills.
std::optional<int> tabIndexTarget(std::optional<bool> &lastAsset, bool asset, int index)
{
    if (!lastAsset)
        lastAsset = asset;
    std::optional<int> target;
    if (asset != *lastAsset) {
        if (asset && index == 2)
            target = 3;
        else if (!asset && (index == 2 || index == 3))
            target = 0;
        lastAsset = asset;
    }
    // Keeps the index within the pages even when the switch did not change: index 3 on a first
    // build without assets becomes 2.
    if (!target) {
        const int n = asset ? 4 : 3;
        if (index >= n)
            target = n - 1;
    }
    if (target && *target == index)
        return std::nullopt;
    return target;
}

QString tabSemantics(int index, bool assetSwitch)
{
    if (index == 0)
        return QStringLiteral("home_tab_bill");
    if (index == 1)
        return QStringLiteral("home_tab_stat");
    if (index == 2 && assetSwitch)
        return QStringLiteral("home_tab_asset");
    if (index == mineIndex(assetSwitch))
        return QStringLiteral("home_tab_mine");
    return QStringLiteral("home_tab_") + QString::number(index);
}

namespace {
TabBarItem tab(int index, bool assetSwitch)
{
    static const char *const kNames[] = { "bill", "stat", "asset", "mine" };
    TabBarItem t;
    t.index = index;
    t.identifier = tabSemantics(index, assetSwitch);
    const int slot = std::clamp(index, 0, 3);
    t.label = slot == 0 ? S::bill()
        : slot == 1     ? S::stat_title()
        : slot == 2     ? S::asset_title_short()
                        : S::mine_title();
    const QString name = QString::fromLatin1(kNames[slot]);
    t.icon = QStringLiteral("assets/tab/%1.svg").arg(name);
    t.selectedIcon = QStringLiteral("assets/tab/%1_fill.svg").arg(name);
    return t;
}

TabBarItem addItem()
{
    TabBarItem t;
    t.isAdd = true;
    t.identifier = QStringLiteral("home_tab_add_bill");
    t.label = S::a11y_add_bill_btn();
    return t;
}
} // namespace

QList<TabBarItem> tabBarItems(bool minimalNavigation, bool assetSwitch)
{
    if (minimalNavigation)
        return { tab(0, assetSwitch), addItem(), tab(2, assetSwitch) };
    if (assetSwitch)
        return { tab(0, true), tab(1, true), addItem(), tab(2, true), tab(3, true) };
    return { tab(0, false), addItem(), tab(1, false) };
}

// The order of the list is the order of the cards. Signed in with five rows and nothing
// reimbursable gives 18, 24, 19, 23; signed out with no rows gives 18, 19, 21, as the login tips
// need at least one row.
QList<int> headItems(bool signedIn, qsizetype rows, double baoxiaoBeforeRefunds)
{
    QList<int> out { kPeriodHeader };
    if (!signedIn && rows > 0)
        out << kLoginTips;
    else if (signedIn)
        out << kSyncEntry;
    out << kBudget;
    if (rows > 0)
        out << kWeekly;
    if (baoxiaoBeforeRefunds > 0)
        out << kBaoXiao;
    if (rows == 0)
        out << kEmptyHint;
    return out;
}

bool inShownPeriod(const Bill &bill, const DateFilter &period, const Book &book)
{
    if (bill.bookId != book.bookId)
        return false;
    const auto bounds = BookConfig::getTimeRangeByDateFilter(period, book.config);
    return bounds[0] <= bill.time && bill.time <= bounds[1];
}

double gradientProgress(double current, double offset)
{
    const double p = std::clamp(offset / 72.0, 0.0, 1.0);
    // Small moves keep the old value: from 0.5, an offset of 37 gives about 0.514 and is ignored,
    // while 38 gives about 0.528 and is taken.
    return std::abs(p - current) > 0.02 ? p : current;
}

qint64 entryTimeForGroup(qint64 groupTime)
{
    // The two seconds are added before the date is taken, so a group time of 23:59:58 already
    // counts as the next day.
    const QDate day = QDateTime::fromSecsSinceEpoch(groupTime + 2).date();
    const QTime now = QDateTime::fromMSecsSinceEpoch(nowMs()).time();
    return QDateTime(day, QTime(now.hour(), now.minute(), now.second())).toSecsSinceEpoch();
}

} // namespace HomeMobileRules
