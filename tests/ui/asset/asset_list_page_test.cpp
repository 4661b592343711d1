/*
 * Checks the accounts list page at three depths: the model's rows, the widgets around them, and
 * the pixels painted for them. A test builds accounts by hand and passes them to `open`, which
 * feeds them straight to a page, then looks rows up by string identifiers such as "asset_item_1".
 * Clicks go through the real list viewport, so folding and masking run from input to model to
 * stored setting. Session, key-value store, clock and amount visibility are process-wide, so the
 * fixture sets them before each test and puts them back afterwards. The repayment hint cases need
 * no page and call the model's function directly.
 */
#include "ui/asset/preview/asset_list_page.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/asset/preview/debt_loan_entry_widget.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/amount_mask_widget.h"
#include "utils/date_utils.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "support/await.h"
#include "ui/common/empty/empty_list_hint_widget.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The owner is the same "u1" that SetUp signs in. Name and creation time both derive from `id`, so
// accounts with different ids never tie on either.
Asset account(qint64 id, int type, double money)
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    a.type = type;
    a.name = QStringLiteral("acct%1").arg(id);
    a.money = money;
    a.createtime = id;
    return a;
}

// Money below zero is what the card owes. A negative `limit` leaves the optional field unset,
// which is how a test asks for a card without a limit; 0 would be a real limit of zero.
Asset card(qint64 id, double money, double limit, const char *payDay)
{
    Asset a = account(id, Asset::typeCredit, money);
    CreditInfo c;
    c.statedate = 1;
    c.paydate = QString::fromLatin1(payDay);
    if (limit >= 0)
        c.limit = limit;
    a.creditInfo = c;
    return a;
}

class AssetListPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionContext::instance().reset();
        // The store must point at this test's own directory before `init`, or a fold remembered by
        // one test could decide which rows the next one sees.
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("tok"));
        AssetAmountVisible::instance().setVisible(true);
        // 10 June 2025, noon.
        Clock::setInstance(std::make_shared<ManualClock>(localSeconds(2025, 6, 10, 12) * 1000));
    }
    void TearDown() override
    {
        // The page goes first, while the clock, store and session it was built on are still in
        // place.
        page.reset();
        Clock::setInstance(nullptr);
        // The eye test leaves amounts hidden, and this setting outlives the fixture.
        AssetAmountVisible::instance().setVisible(true);
        KV::resetForTest();
        SessionContext::instance().reset();
    }

    // Shows a page holding just these accounts, without any request. CNY at base price 1 is the
    // only currency in the map, so expected totals are plain sums. The reference lasts until the
    // next `open` or TearDown.
    AssetListPage &open(std::vector<Asset> accounts, std::vector<AssetGroup> groups = {})
    {
        page = std::make_unique<AssetListPage>(false);
        page->resize(900, 1200);
        auto map = std::make_shared<CurrencyPriceMap>();
        Currency cny;
        cny.symbol = QStringLiteral("CNY");
        cny.baseprice = 1;
        map->put(QStringLiteral("CNY"), cny);
        page->updateList({ std::move(accounts), std::move(groups), map });
        page->show();
        settle();
        return *page;
    }
    // Replaced cards are deleted later; let that happen before looking.
    static void settle()
    {
        QCoreApplication::processEvents();
        // `processEvents` alone does not deliver deferred deletes posted outside a running event
        // loop, so they are sent explicitly; the null receiver means every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The row's rectangle in viewport coordinates. An identifier that isn't listed gives a null
    // rectangle, whose height is 0 and which `click` rejects as invalid.
    QRect rectOf(const QString &identifier)
    {
        const int row = page->model()->rowOf(identifier);
        return row < 0 ? QRect() : page->listView()->visualRect(page->model()->index(row));
    }
    // A failed assertion here returns only from this helper; the calling test goes on.
    void click(const QString &identifier)
    {
        const QRect r = rectOf(identifier);
        ASSERT_TRUE(r.isValid()) << identifier.toStdString();
        // Item views take mouse input on the viewport. The point is measured from the row's top,
        // so extra lines lower down in a tall header don't shift it.
        QTest::mouseClick(
            page->listView()->viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), r.top() + 30));
    }
    // The identifier must be listed, because a missing one hands -1 to `rowAt`. Look the row up
    // again after the list changes instead of keeping the reference.
    const AssetListRow &row(const QString &identifier)
    {
        return page->model()->rowAt(page->model()->rowOf(identifier));
    }

    QTemporaryDir dir;
    std::unique_ptr<AssetListPage> page;
};

TEST_F(AssetListPageTest, RowsFollowTheStatisticsAndDebtsStayOnTheirOwnPage)
{
    Asset debt = account(4, Asset::typeDebtLoan, -1200);
    debt.stype = Asset::stypeDebt;
    Asset hidden = account(5, Asset::typeCommon, 9);
    hidden.status = Asset::statusHidden;
    open({ account(1, 1, 100), card(2, -50, 1000, "8"), account(3, 4, 20), debt, hidden });

    for (const char *id : { "asset_type_2", "asset_item_2", "asset_type_1", "asset_item_1", "asset_item_3" })
        EXPECT_TRUE(rectOf(QString::fromLatin1(id)).height() > 0) << id;
    EXPECT_EQ(page->model()->rowOf(QStringLiteral("asset_item_4")), -1) << "debts are not account rows here";
    EXPECT_EQ(page->model()->rowOf(QStringLiteral("asset_type_5")), -1);
    EXPECT_EQ(page->model()->rowOf(QStringLiteral("asset_item_5")), -1) << "hidden accounts are not listed";
    EXPECT_FALSE(row(QStringLiteral("asset_list_footer")).empty);

    auto *header = page->findChild<AssetTopHeaderWidget *>();
    ASSERT_TRUE(header);
    // The net is -1130: the debt counts although it has no row, and the hidden account's 9 is left
    // out.
    EXPECT_EQ(header->netText(), formatMoney(100 + 20 - 50 - 1200));
    auto *debtCard = page->findChild<DebtLoanEntryWidget *>();
    ASSERT_TRUE(debtCard);
    EXPECT_TRUE(debtCard->shown());
    EXPECT_GT(debtCard->height(), 0);
    // The debt is stored as -1200 but shown without its sign.
    EXPECT_EQ(debtCard->debtText(), formatMoney(1200));
}

TEST_F(AssetListPageTest, TappingAHeaderFoldsItsRowsAndRemembersIt)
{
    open({ account(1, 1, 100), card(2, -50, 1000, "8"), card(3, -5, 1000, "8") });
    click(QStringLiteral("asset_type_2"));
    EXPECT_TRUE(row(QStringLiteral("asset_type_2")).folded);
    EXPECT_EQ(page->model()->rowOf(QStringLiteral("asset_item_2")), -1);
    EXPECT_EQ(page->model()->rowOf(QStringLiteral("asset_item_3")), -1);
    EXPECT_NE(page->model()->rowOf(QStringLiteral("asset_item_1")), -1);
    // The default passed is true, so false can only come from a value the fold wrote.
    EXPECT_FALSE(KV::getUserBool(AssetStat::typeVisibleKey(2), true));

    click(QStringLiteral("asset_type_2"));
    EXPECT_NE(page->model()->rowOf(QStringLiteral("asset_item_2")), -1);
}

TEST_F(AssetListPageTest, TheEyeMasksEveryAmount)
{
    open({ account(1, 1, 100), card(2, -50, 1000, "8") });
    auto *eye = page->findChild<DVTappable *>(QStringLiteral("asset_title_eye"));
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->accessibleName(), S::hide_amount());
    QTest::mouseClick(eye, Qt::LeftButton);
    settle();
    EXPECT_FALSE(AssetAmountVisible::instance().visible());
    EXPECT_TRUE(row(QStringLiteral("asset_item_1")).masked);
    EXPECT_TRUE(row(QStringLiteral("asset_item_1")).moneyText.isEmpty());
    EXPECT_TRUE(row(QStringLiteral("asset_type_1")).masked);
    // The row draws the shared mask sized from its money style: six dots,
    // each half the text size plus the spacing from the next.
    const AssetRowStyle style = assetRowStyle(currentTheme());
    const QRect r = rectOf(QStringLiteral("asset_item_1"));
    const QImage shot = page->listView()->viewport()->grab().toImage();
    QList<int> starts;
    bool inDot = false;
    // Scans the right half of the row along its middle line, stopping short of the margin. A pixel
    // over 60 grey levels from the card colour belongs to a dot, and only the step into a dot is
    // recorded, giving one start per dot.
    for (int x = r.center().x(); x < r.right() - style.marginH; ++x) {
        const bool dot = std::abs(qGray(shot.pixel(x, r.center().y())) - qGray(style.card.rgb())) > 60;
        if (dot && !inDot)
            starts << x;
        inDot = dot;
    }
    ASSERT_EQ(starts.size(), 6);
    // Six starts span five steps, each a dot plus 1.2 of spacing; the tolerance absorbs rounding
    // to whole pixels.
    EXPECT_NEAR(starts.last() - starts.first(), 5 * (AmountMaskWidget::dotSizeOf(style.money) + 1.2), 1.5);
    // The credit bar and the repayment hint stay.
    EXPECT_TRUE(row(QStringLiteral("asset_item_2")).hasLimit);
    EXPECT_FALSE(row(QStringLiteral("asset_item_2")).payDateText.isEmpty());
    // The debt card is masked too, even with no debt in this list.
    EXPECT_EQ(page->findChild<DebtLoanEntryWidget *>()->debtText(), QStringLiteral("****"));
    // The eye is found afresh, since the earlier pointer may belong to a replaced widget.
    EXPECT_EQ(
        page->findChild<DVTappable *>(QStringLiteral("asset_title_eye"))->accessibleName(), S::show_amount());
}

TEST_F(AssetListPageTest, CreditRowsShowTheLimitLeft)
{
    Asset noLimit = card(3, -20, -1, "8");
    open({ card(1, -7500, 10000, "8"), card(2, -10300, 10000, "8"), noLimit });
    const AssetListRow &quarter = row(QStringLiteral("asset_item_1"));
    EXPECT_TRUE(quarter.hasLimit);
    // 10000 - 7500 leaves 2500, a quarter of the limit.
    EXPECT_DOUBLE_EQ(quarter.share, 0.25);
    EXPECT_FALSE(quarter.overdrawn);
    const AssetListRow &over = row(QStringLiteral("asset_item_2"));
    EXPECT_TRUE(over.overdrawn);
    // Owing 10300 on 10000 would leave -300: the text stops at 0, and the share is 1, not 0 or a
    // negative number.
    EXPECT_DOUBLE_EQ(over.share, 1);
    EXPECT_TRUE(over.availableText.endsWith(formatMoney(0)));
    const AssetListRow &none = row(QStringLiteral("asset_item_3"));
    EXPECT_FALSE(none.hasLimit);
    EXPECT_TRUE(none.availableText.isEmpty());
    EXPECT_TRUE(none.a11yLabel.contains(S::asset_credit_no_limit()));
}

TEST_F(AssetListPageTest, RepaymentHints)
{
    // Today is 10 June 2025.
    struct Case {
        const char *name;
        double money;
        const char *payDay;
        // Seconds of the last repayment; empty means none is recorded.
        std::optional<qint64> lastPay;
        QString text;
        // True for one or two days ahead, but false on the day itself and at ten days.
        bool urgent;
    } cases[] = {
        { "owes, due in two days", -100, "12", std::nullopt, S::asset_pay_day2(), true },
        { "owes, due today", -100, "10", std::nullopt, S::asset_pay_today(), false },
        { "owes, due tomorrow", -100, "11", std::nullopt, S::asset_pay_tomorrow(), true },
        { "owes, due in ten days", -100, "20", std::nullopt,
            S::asset_pay_day_x_prefix() + "10" + S::asset_pay_day_x_suffix(), false },
        { "repaid this month before the date", -100, "20", localSeconds(2025, 6, 3),
            S::asset_credit_has_pay(), false },
        { "repaid in June of last year is not repaid", -100, "20", localSeconds(2024, 6, 3),
            S::asset_pay_day_x_prefix() + "10" + S::asset_pay_day_x_suffix(), false },
        { "nothing owed", 50, "12", std::nullopt, QString(), false },
    };
    for (const Case &c : cases) {
        Asset a = card(1, c.money, 1000, c.payDay);
        a.lastPayTime = c.lastPay;
        bool urgent = false;
        // Today is passed in, so the day counts are fixed: pay day 20 less 10 gives "10". A
        // repayment counts only if its year matches as well as its month.
        EXPECT_EQ(AssetListModel::payDateText(a, QDate(2025, 6, 10), &urgent), c.text) << c.name;
        EXPECT_EQ(urgent, c.urgent) << c.name;
    }
}

TEST_F(AssetListPageTest, AnEmptyListShowsTheClosingGuide)
{
    open({});
    const AssetListRow &footer = row(QStringLiteral("asset_list_footer"));
    EXPECT_TRUE(footer.empty);
    EXPECT_EQ(footer.title, S::asset_close_guide());
    EXPECT_TRUE(page->findChild<AssetTopHeaderWidget *>());
    // The guide wraps in a narrow window; its label gets every line it needs.
    for (int width : { 900, 320 }) {
        page->resize(width, 800);
        pumpEvents(3);
        auto *guide = page->findChild<EmptyListHintWidget *>(QStringLiteral("asset_close_guide"));
        ASSERT_TRUE(guide) << width;
        QLabel *label = guide->hintLabel();
        ASSERT_TRUE(label) << width;
        // `heightForWidth` is what the wrapped text needs at the width the label really got, so a
        // clipped last line fails here.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << width;
        EXPECT_GE(guide->height(), label->geometry().bottom()) << width;
    }
}

TEST_F(AssetListPageTest, CreditHeaderCarriesTheGraceAndInstalmentLines)
{
    Asset withPlan = card(1, -100, 1000, "8");
    Installment plan;
    plan.money = 300;
    withPlan.installmentList.push_back(plan);
    open({ withPlan, account(2, 1, 5) });
    // Set after the list is filled and before the header row is read, so the row below already
    // carries it.
    page->setGraceEntry(GraceEntryLine { QStringLiteral("acct1"), QStringLiteral("20 days") });
    const AssetListRow &header = row(QStringLiteral("asset_type_2"));
    ASSERT_TRUE(header.grace);
    // The plan's 300 is shown as money owed, hence the minus.
    EXPECT_EQ(header.installmentText, formatMoney(-300));
    EXPECT_FALSE(row(QStringLiteral("asset_item_1")).topDivider);
    // Both accounts come first in their group, yet only the one under a header without extra lines
    // has a divider on top.
    EXPECT_TRUE(row(QStringLiteral("asset_item_2")).topDivider);

    // Painting the header with its lines on an image shows the card colour
    // under the fold line and the input colour in the box below.
    const AssetRowStyle style = assetRowStyle(currentTheme());
    // The height covers the grace and instalment lines, so the box sampled below fits inside the
    // image.
    const int h = assetRowHeight(header, style);
    QImage img(360, h, QImage::Format_ARGB32);
    QPainter p(&img);
    paintAssetRow(p, img.rect(), header, style);
    // Painting must end before the pixels are read.
    p.end();
    EXPECT_EQ(QColor(img.pixel(40, style.headerGap + 4)), style.card);
    // Steps down past the gap, the header, the 1-pixel fold line and the inset, then 4 pixels into
    // the box.
    EXPECT_EQ(
        QColor(img.pixel(200, style.headerGap + style.headerHeight + 1 + style.extraInset + 4)), style.input);
}

} // namespace
