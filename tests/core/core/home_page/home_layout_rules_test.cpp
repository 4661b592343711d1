#include "core/core/l10n/text_state_guard.h"
#include "core/home_page/home_layout_rules.h"
#include "core/home_page/home_pane_routes.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/home_page/left_side_items.h"

#include <gtest/gtest.h>

namespace {
using Kind = HomeLayoutChoice::Kind;

TEST(HomeLayoutRules, TheWindowSizeChoosesTheLayoutAndTheColumnWidth)
{
    struct Case {
        QSizeF window;
        Kind kind;
        int leftWidth;
        bool search;
    };
    const Case cases[] = {
        { { 1100, 700 }, Kind::Desktop, 160, false },
        { { 1400, 1600 }, Kind::Desktop, 160, false }, // desktop whatever the orientation
        { { 1099, 700 }, Kind::TabletLandscape, 160, true },
        { { 500, 400 }, Kind::TabletLandscape, 160, true },
        { { 940, 665 }, Kind::TabletLandscape, 130, true }, // a broad screen
        { { 900, 600 }, Kind::TabletLandscape, 160, true },
        { { 499, 400 }, Kind::Mobile, 0, false },
        { { 800, 800 }, Kind::Mobile, 0, false }, // square is not landscape
        { { 700, 900 }, Kind::Mobile, 0, false },
    };
    for (const Case &c : cases) {
        const HomeLayoutChoice got = HomeLayoutRules::choose(false, c.window);
        EXPECT_EQ(got.kind, c.kind) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(got.leftWidth, c.leftWidth) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(got.showSearch, c.search) << c.window.width() << "x" << c.window.height();
        EXPECT_EQ(got.spacer, c.kind == Kind::TabletLandscape ? 1 : 0);
    }
    for (const QSizeF window : { QSizeF(1400, 800), QSizeF(900, 600), QSizeF(400, 700) })
        EXPECT_EQ(HomeLayoutRules::choose(true, window).kind, Kind::TokenRefresh);
}

TEST(LeftSideItems, TheAccountAndTheSwitchesDecideTheItems)
{
    // The titles are read in English, whatever language an earlier test left.
    TextStateGuard texts;
    struct Case {
        LeftSideConditions c;
        QStringList keys;
    };
    const Case cases[] = {
        { { false, false, true, true }, { "bills", "assets", "budgets", "settings" } },
        { { true, false, true, false }, { "bills", "assets", "budgets", "search", "settings" } },
        { { false, false, false, false }, { "bills", "budgets", "settings" } },
        { { false, true, true, false },
            { "bills", "assets", "budgets", "cards", "install_repeat", "saving_plan", "settings" } },
        { { true, true, false, true },
            { "bills", "budgets", "baoxiao", "search", "cards", "install_repeat", "saving_plan",
                "settings" } },
    };
    for (const Case &c : cases) {
        QStringList keys;
        for (const LeftSideItem &item : leftSideItems(c.c))
            keys << item.key;
        EXPECT_EQ(keys, c.keys) << keys.join(",").toStdString();
    }
    const QList<LeftSideItem> all = leftSideItems({ true, true, true, true });
    EXPECT_EQ(all.first().title, QStringLiteral("Bill"));
    EXPECT_EQ(all.first().icon, QStringLiteral("assets/tab/bill.svg"));
    EXPECT_EQ(all.first().selectedIcon, QStringLiteral("assets/tab/bill_fill.svg"));
    EXPECT_EQ(all.last().icon, QStringLiteral("assets/nav/nav_settings.svg"));
    EXPECT_EQ(all.last().selectedIcon, QStringLiteral("assets/nav/nav_settings_fill.svg"));
}

TEST(HomePaneRoutes, EveryItemKeyButBillsHasAPage)
{
    for (const LeftSideItem &item : leftSideItems({ true, true, true, true })) {
        const HomePaneRoute r = homePaneRouteFor(item.key);
        EXPECT_EQ(r.name.isEmpty(), item.key == HomeNavKey::bills) << item.key.toStdString();
    }
    EXPECT_EQ(homePaneRouteFor(HomeNavKey::baoxiao).args.value("type"), 0);
    EXPECT_EQ(homePaneRouteFor(HomeNavKey::installRepeat).args.value("tab"), 0);
    EXPECT_EQ(homePaneRouteFor(HomeNavKey::savingPlan).args.value("isV2"), false);
}

TEST(LeftSideIndexProvider, StartsOnBillsAndAnnouncesOnlyChanges)
{
    LeftSideIndexProvider::resetForTest();
    EXPECT_EQ(leftSideIndexProvider().value(), HomeNavKey::bills);
    QStringList seen;
    auto c = QObject::connect(
        &leftSideIndexProvider(), &LeftSideIndexProvider::changed, [&](const QString &key) { seen << key; });
    leftSideIndexProvider().set(HomeNavKey::assets);
    leftSideIndexProvider().set(HomeNavKey::assets);
    leftSideIndexProvider().set(HomeNavKey::bills);
    QObject::disconnect(c);
    EXPECT_EQ(seen, QStringList({ "assets", "bills" }));
}
} // namespace
