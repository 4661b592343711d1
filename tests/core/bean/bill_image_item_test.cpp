/*
 * Checks how a bill with pictures is turned into one gallery item per picture. Each item repeats
 * the bill's details and differs in its key, index and addresses. The fixture sets a fixed image
 * host so that whole addresses can be compared.
 */
#include "bean/bill_image_item.h"

#include "record_env.h"

#include "common/deploy/deploy_settings.h"

#include <gtest/gtest.h>

namespace {

class BillImageItemTest : public RecordEnv {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the host override exists only
        // inside its lifetime.
        RecordEnv::SetUp();
        DeploySettings::overrideForTest("bill_image_host", "https://img.test/");
    }
    void TearDown() override
    {
        DeploySettings::resetForTest();
        RecordEnv::TearDown();
    }
};

TEST_F(BillImageItemTest, OneItemPerImage)
{
    Bill b;
    b.id = 1734567890123456789LL;
    b.type = Bill::Spend;
    b.money = 95;
    b.time = 1700000000;
    b.assetid = 3;
    b.fromact = "Cash";
    b.remark = "lunch";
    b.userName = "Ann";
    b.catename = "Food";
    b.images = QStringList { "k1", "k2_hg" };
    Tag t1, t2, t3;
    t1.id = "1";
    t1.name = "trip";
    // This tag gets no name and must be missing from the item's tag names.
    t2.id = "2";
    t3.id = "3";
    t3.name = "work";
    b.tagList = QList<Tag> { t1, t2, t3 };

    const auto items = BillImageItem::fromBill(b);
    ASSERT_EQ(items.size(), 2);
    // The bill id plus the picture's position keeps the keys distinct within one bill.
    EXPECT_EQ(items[0].key, "1734567890123456789_0");
    EXPECT_EQ(items[1].key, "1734567890123456789_1");
    EXPECT_EQ(items[0].largeUrl, "https://img.test/k1!webporigin");
    // The ending _hg on a picture's key selects a different size suffix.
    EXPECT_EQ(items[1].mediumUrl, "https://img.test/k2_hg!hugemd640");
    EXPECT_EQ(items[1].imageIndex, 1);
    for (const auto &item : items) {
        EXPECT_EQ(item.billId, b.id);
        EXPECT_EQ(item.money, 95);
        EXPECT_EQ(item.currencySymbol, "CNY");
        EXPECT_EQ(item.categoryName, "Food");
        EXPECT_EQ(item.accountText, "Cash");
        EXPECT_EQ(item.tagNames, (QStringList { "trip", "work" }));
        EXPECT_EQ(item.userName, "Ann");
        EXPECT_EQ(item.time, 1700000000);
    }

    Category c(0);
    c.id = 4;
    c.name = "Lunch";
    // A loaded category takes precedence over the plain catename "Food".
    b.category = c;
    CurrencyExtra cur;
    cur.srcSymbol = "USD";
    cur.srcValue = 14.5;
    // With a currency, the item shows the source amount and symbol, 14.5 USD, in place of the
    // bill's 95.
    b.setCurrencyExtra(cur);
    b.tagList.reset();
    const auto foreign = BillImageItem::fromBill(b);
    EXPECT_EQ(foreign[0].categoryName, "Lunch");
    EXPECT_EQ(foreign[0].money, 14.5);
    EXPECT_EQ(foreign[0].currencySymbol, "USD");
    EXPECT_TRUE(foreign[0].tagNames.isEmpty());

    Bill none;
    EXPECT_TRUE(BillImageItem::fromBill(none).isEmpty());
}

} // namespace
