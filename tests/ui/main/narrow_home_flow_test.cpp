#include "app_flow_fixture.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_side_texts.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/l10n/language_manager.h"
#include "core/routes/route_names.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/mobile/home_bill_head_items.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/home/side/pc_left_side.h"

namespace {

// The app in a narrow window, signed in on the API stand-in with one book
// of two categories.
class NarrowHomeFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        seedCategories();
    }
    void start() { startApp(QSize(420, 760), heldAccount()); }
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }
    QList<double> shownMoney() const { return billMoney(billTab()->model()); }
    QString periodLine(int which) const
    {
        auto *header = qobject_cast<MainBillListTopHeaderMobile *>(
            billTab()->headCard(HomeMobileRules::kPeriodHeader));
        if (!header)
            return QString();
        const auto p = header->header()->preview();
        return which == 0 ? p.second.amount : p.first.amount;
    }
    void openFirstBill() { clickFirstBill(billTab()->listView(), billTab()->model()); }
};

TEST_F(NarrowHomeFlowTest, ABillAddedOnTheBillTabIsOpenedEditedAndDeletedFromItsDetailSheet)
{
    start();
    auto *home = window->findChild<HomePage *>();
    ASSERT_TRUE(home);
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Mobile);
    ASSERT_TRUE(waitFor([&] { return billTab() && billTab()->loaded(); }));
    ASSERT_TRUE(window->findChild<HomePageForMobileV2 *>());
    EXPECT_TRUE(shownMoney().isEmpty());

    // Add: the floating add button (minimal navigation without the asset
    // tab) or the tab bar's, then keys.
    QWidget *add = find(QStringLiteral("add_transaction_button"));
    if (!add || !add->isVisible())
        add = find(QStringLiteral("home_tab_add_bill"));
    tap(add);
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 12.5 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(periodLine(0), QStringLiteral("12.50"));
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

    // Edit: the row opens the detail sheet, whose edit opens the entry page.
    openFirstBill();
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("transaction_edit_button")) != nullptr; }));
    EXPECT_EQ(topName(), Routes::kBillPreviewSheetV2);
    // The picture once the sheet has come all the way up.
    EXPECT_TRUE(waitFor([&] { return nav()->top() && nav()->top()->progress() >= 1; }));
    shot(QStringLiteral("narrow_home_detail_sheet.png"));
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("transaction_edit_button")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount30()));
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 30 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(periodLine(0), QStringLiteral("30.00"));

    // Delete from the sheet, confirmed: the period is empty again.
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    openFirstBill();
    ASSERT_NO_FATAL_FAILURE(deleteShownBill());
    ASSERT_TRUE(waitFor([&] { return shownMoney().isEmpty(); }));
    EXPECT_EQ(periodLine(0), QStringLiteral("0.00"));
    EXPECT_TRUE(waitFor([&] { return billTab()->headCard(HomeMobileRules::kEmptyHint) != nullptr; }));
}
} // namespace

namespace {
// Widening the window opens the side-navigation home on what the narrow
// home showed last: a visit to the asset tab that ended on the bill tab
// opens the bills, not the accounts page chosen before the window shrank.
TEST_F(NarrowHomeFlowTest, WideningOpensWhereTheNarrowHomeWas)
{
    startApp(QSize(1400, 800), heldAccount());
    ASSERT_TRUE(waitFor([&] { return window->findChild<HomePageForPC *>() != nullptr; }));
    leftSideIndexProvider().set(HomeNavKey::assets); // the Assets item
    ASSERT_TRUE(waitFor([&] { return window->findChild<HomePageForPC *>() == nullptr; }));

    const auto narrowHome = [&] { return window->findChild<HomePageForMobileV2 *>(); };
    auto &sw = HomeSwitchProviders::instance();
    const auto kinds = HomeMobileRules::tabPages(
        sw.minimalBottomNavigationProvider.value(), sw.assetSwitchProvider.value());
    const int assetTab
        = int(std::find(kinds.begin(), kinds.end(), HomeMobileRules::TabPage::Asset) - kinds.begin());
    ASSERT_LT(assetTab, int(kinds.size())) << "the held account shows the asset tab";

    struct Case {
        std::vector<int> tabs; // visited on the narrow home, in order
        QString key;
    };
    const Case cases[] = {
        { { assetTab, 0 }, HomeNavKey::bills },
        { { assetTab }, HomeNavKey::assets },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        window->resize(420, 760);
        ASSERT_TRUE(waitFor([&] { return narrowHome() != nullptr; }));
        for (int tab : c.tabs) {
            narrowHome()->setCurrentPage(tab);
            ASSERT_TRUE(waitFor([&] { return narrowHome()->currentPageIndex() == tab; }));
        }
        window->resize(1400, 800);
        ASSERT_TRUE(waitFor([&] { return narrowHome() == nullptr && window->findChild<PcLeftSide *>(); }));
        EXPECT_EQ(leftSideIndexProvider().value(), c.key);
        EXPECT_TRUE(waitFor([&] {
            return (window->findChild<HomePageForPC *>() != nullptr) == (c.key == HomeNavKey::bills);
        }));
    }
}
} // namespace

namespace {
// A language switch rewrites the bill tab's month chip in the new language.
TEST_F(NarrowHomeFlowTest, TheMonthChipFollowsALanguageSwitch)
{
    start();
    HomeBillDateButton *chip = nullptr;
    ASSERT_TRUE(waitFor([&] { return (chip = window->findChild<HomeBillDateButton *>()) != nullptr; }));
    QPointer<HomeBillDateButton> held = chip;
    const auto choose = [](const char *language, std::optional<QString> country) {
        EXPECT_FALSE(LanguageManager::chooseLanguage(AppLocale::of(QString::fromLatin1(language), country)));
        return monthChooserTitle(homeTimeProvider().value());
    };
    const QString english = choose("en", std::nullopt);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->title(), english);
    const QString chinese = choose("zh", QStringLiteral("CN"));
    EXPECT_TRUE(chinese.contains(QStringLiteral("年"))) << chinese.toStdString();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->title(), chinese);
    EXPECT_EQ(held->accessibleDescription(), chinese);
    choose("en", std::nullopt);
    EXPECT_EQ(held->title(), english);
}
} // namespace
