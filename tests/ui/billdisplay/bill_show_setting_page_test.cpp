/*
 * Exercises the page whose switches decide how bill rows look, using the example row it shows. A
 * tap on a switch changes a shared switch provider and a stored setting; the example row and any
 * open bill list follow the provider, so a change made on either side appears on the other. Tests
 * therefore check three places: the row data, the stored integer and a list model that has no
 * direct link to the page. The settings store and providers are reset before the page is built.
 */
#include "ui/billdisplay/bill_show_setting_page.h"

#include "bean/billlist/range_bill_list_day.h"
#include "common/records/record_services.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "core/session/session_context.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s_base.h"
#include "support/await.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/widget/listtile/dv_listtile.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// English texts and a fresh settings store, signed out.
class BillShowSettingPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Settings go to a file in the temporary directory, so no value is left from another test
        // or the user's own store. The path is set before init() runs.
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        UserApiConfigs::resetForTest();
        HomeSwitchProviders::resetForTest();
        // Built after the resets, so the example starts with the switches off: short category, dot
        // prefix, category before remark.
        page = std::make_unique<BillShowSettingPage>();
        page->resize(400, 600);
        page->show();
    }
    void TearDown() override
    {
        // The page goes first because it follows the providers that are reset next.
        page.reset();
        HomeSwitchProviders::resetForTest();
        UserApiConfigs::resetForTest();
        RecordServices::reset();
        _texts.reset();
        KV::resetForTest();
    }

    DVListTile *tile(const char *id) { return page->findChild<DVListTile *>(QString::fromLatin1(id)); }
    void tap(const char *id)
    {
        DVListTile *t = tile(id);
        ASSERT_NE(t, nullptr) << id;
        // Clicks near the left end, well away from the switch, to show that the whole row toggles.
        QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(20, t->height() / 2));
    }
    const BillRowData &example() { return page->exampleRow()->row(); }

    QTemporaryDir dir;
    std::unique_ptr<BillShowSettingPage> page;

private:
    std::unique_ptr<TextStateGuard> _texts;
};

TEST_F(BillShowSettingPageTest, EachSwitchChangesTheExampleAtOnceAndIsStored)
{
    EXPECT_EQ(example().title, "早餐");
    EXPECT_EQ(example().prefix, BillRowPrefix::Dot);
    EXPECT_EQ(example().moneyText, "-12.00");
    EXPECT_EQ(tile("bill_full_category")->accessibleName(),
        "Full categories Closed Double Click to Toggle Settings");

    tap("bill_full_category");
    // With full categories on, the parent comes before the category, joined by a hyphen.
    EXPECT_EQ(example().title, "三餐-早餐");
    EXPECT_EQ(UserApiConfigs::getInt(QStringLiteral("billfullcategory")), 1);
    EXPECT_EQ(tile("bill_full_category")->accessibleName(),
        "Full categories Opened Double Click to Toggle Settings");

    tap("bill_remark_first");
    EXPECT_EQ(example().title, "今天吃豆浆油条");
    // The remark takes the title and pushes the category down to the subtitle. The category is
    // still in its full form because the first switch stays on.
    EXPECT_EQ(example().subtitle, "三餐-早餐");
    EXPECT_TRUE(example().subtitleIsTitle);

    // The switch at the end of a row toggles as the row does.
    auto *icon = tile("bill_show_category_icon");
    const int before = page->exampleRow()->sizeHint().height();
    // 30 pixels from the right edge lands on the switch itself.
    QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(icon->width() - 30, icon->height() / 2));
    EXPECT_EQ(example().prefix, BillRowPrefix::Icon);
    EXPECT_LT(page->exampleRow()->sizeHint().height(), before) << "icon rows are a little tighter";
    EXPECT_EQ(UserApiConfigs::getInt(QStringLiteral("billshowicon")), 1);

    // Keys reach the rows too; a second toggle turns the switch off again.
    tile("bill_remark_first")->setFocus();
    QTest::keyClick(tile("bill_remark_first"), Qt::Key_Space);
    // With the remark no longer first, the title falls back to the full category, not the short
    // one.
    EXPECT_EQ(example().title, "三餐-早餐");
    EXPECT_EQ(UserApiConfigs::getInt(QStringLiteral("billremarkfirst")), 0);
}

TEST_F(BillShowSettingPageTest, TheExampleRowCannotBeTappedAndOffersNoActions)
{
    registerAppRoutes();
    QWidget host;
    host.resize(400, 600);
    auto *nav = new Navigator(&host);
    nav->resize(host.size());
    host.show();
    NamedRoutes::push(Routes::kBillShowSetting, {}, nav);
    auto *shown = nav->top() ? nav->top()->findChild<BillShowSettingPage *>() : nullptr;
    ASSERT_NE(shown, nullptr);
    // Measured with the settings page already open, so any growth would come from the row.
    const int depth = nav->depth();
    BillItemWidget *row = shown->exampleRow();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, row->height() / 2));
    // A mouse event and a direct click() are both tried, since they reach the row by different
    // ways.
    row->click();
    pumpEvents(3);
    EXPECT_EQ(nav->depth(), depth) << "the example opens no detail sheet";
    EXPECT_TRUE(row->spokenActionNames().isEmpty());
}

TEST_F(BillShowSettingPageTest, TheSwitchesReachEveryListOnScreen)
{
    auto list = std::make_unique<BillListModel>(std::make_unique<RangeBillListDay>(false));
    Bill b = BillShowSettingPage::initDemoItem();
    b.id = 1;
    list->refresh({ b });
    // Row 0 is the day's group row and row 1 the bill, hence the index 1 below.
    ASSERT_EQ(list->rowCount(), 2);
    int resets = 0;
    QObject::connect(list.get(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    EXPECT_EQ(list->rowData(1).title, "早餐");
    tap("bill_full_category");
    EXPECT_EQ(list->rowData(1).title, "三餐-早餐");
    // One switch change costs the list exactly one reset.
    EXPECT_EQ(resets, 1);
    // A change made elsewhere shows on the page too.
    HomeSwitchProviders::instance().billFullCategorySwitchProvider.set(false);
    EXPECT_EQ(example().title, "早餐");
    // The provider was set directly this time, without the page, and both the example and the list
    // followed.
    EXPECT_EQ(list->rowData(1).title, "早餐");
}

TEST_F(BillShowSettingPageTest, TheShippedRoutesOpenThePageByItsName)
{
    registerAppRoutes();
    ASSERT_TRUE(NamedRoutes::has(Routes::kBillShowSetting));
    QWidget host;
    host.resize(400, 600);
    auto *nav = new Navigator(&host);
    nav->resize(host.size());
    host.show();
    // Goes through the goto actions rather than the navigator, so this also covers the lookup by
    // name.
    awaitTask(AppGotoActions(nav).openPage({ Routes::kBillShowSetting, {} }));
    ASSERT_NE(nav->top(), nullptr);
    EXPECT_EQ(nav->top()->name(), "BillShowSettingPage");
    EXPECT_NE(nav->top()->findChild<BillShowSettingPage *>(), nullptr);
}

} // namespace
