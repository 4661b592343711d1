#include "app_flow_fixture.h"
#include "core/home_page/home_mobile_rules.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"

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
    EXPECT_EQ(topName(), QStringLiteral("BillPreviewSheetV2"));
    QTest::qWait(300);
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
