#include "app_flow_fixture.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"

namespace {

// The app in a desktop window, signed in on the API stand-in with one book
// of two categories.
class WideHomeFlowTest : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        seedBook();
        seedCategories();
    }
    void start() { startApp(QSize(1400, 800), heldAccount()); }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }
    QList<double> shownMoney() const { return billMoney(desktopHome()->billList()->model()); }
    QString spent() const { return desktopHome()->totals()->preview().second.amount; }
    void openFirstBill()
    {
        clickFirstBill(desktopHome()->billList()->view(), desktopHome()->billList()->model());
    }
};

TEST_F(WideHomeFlowTest, ABillAddedByKeysShowsInTheListAndTotalsThenIsEditedAndDeleted)
{
    start();
    auto *home = window->findChild<HomePage *>();
    ASSERT_TRUE(home);
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Desktop);
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    EXPECT_TRUE(shownMoney().isEmpty());

    // Add: the new-bill button, then amount and save by keys.
    tap(find(QStringLiteral("add_transaction_button")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount12_5()));
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 12.5 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(spent(), QStringLiteral("12.50"));
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; }))
        << "the entry page closes after the save; on top: " << topName().toStdString();

    // Edit: the row opens the preview, whose edit opens the entry page again.
    openFirstBill();
    ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("transaction_edit_button")));
    ASSERT_NO_FATAL_FAILURE(saveEntry(amount30()));
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 30 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(spent(), QStringLiteral("30.00"));

    // Delete from the preview, confirmed.
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    openFirstBill();
    ASSERT_NO_FATAL_FAILURE(deleteShownBill());
    ASSERT_TRUE(waitFor([&] { return shownMoney().isEmpty(); }));
    EXPECT_EQ(spent(), QStringLiteral("0.00"));
}
} // namespace
