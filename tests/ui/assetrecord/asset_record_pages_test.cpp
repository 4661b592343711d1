// The asset-record pages offscreen: the set-up's processing page, the trend's
// chart series, the debt header cells and the value chart's ticks.
#include "core/routes/route_names.h"
#include "ui/asset/debtloan/debt_asset_detail_page.h"
#include "ui/assetrecord/asset_record_setting_page.h"
#include "ui/assetrecord/asset_trend_page.h"
#include "ui/assetrecord/asset_value_chart.h"
#include "ui/assetrecord/balance_sheet_views.h"

#include "assetrecord/setup/asset_record_setup.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/l10n/app_locale.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "ui/asset/asset_page_fixture.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AssetRecordPagesTest : public AssetPageFixture { };

// The counter `done` tells the two halves apart: it has to stay 0 after the refused request and
// reach 1 after the retry, which shows that the finish callback is not fired by a failure.
TEST_F(AssetRecordPagesTest, AFailedSetUpOffersARetryAndAWayBackAndStoresNothing)
{
    int done = 0;
    // A page below the one under test gives the navigator something to fall back to, so the last
    // check can tell that the processing page closed by reading the name "root".
    nav->pushPage(new QWidget, QStringLiteral("root"));
    auto *page = new AssetRecordInitPage([&](QWidget *) { ++done; }, false);
    nav->pushPage(page, Routes::kAssetRecordInit);
    // The fault is armed before startInit() so that the first request already meets it; the retry
    // later needs a normal answer instead.
    peer->failNext("/assetline/init", ApiFault::EmptyMessage);
    page->startInit();
    // The wait gives up after 3000 ms without failing by itself, so the assertion after it is what
    // turns a timeout into a test failure.
    pumpUntil([&] { return !(!page->failed()); }, 3000);
    ASSERT_TRUE(page->failed());
    auto *retry = page->findChild<QWidget *>(QStringLiteral("asset_record_init_retry"));
    auto *back = page->findChild<QWidget *>(QStringLiteral("asset_record_init_back"));
    ASSERT_NE(retry, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(retry->isVisibleTo(page));
    EXPECT_TRUE(back->isVisibleTo(page));
    // Both records of the set-up are checked, because a failure that left either one behind would
    // let the app treat the set-up as done.
    EXPECT_FALSE(AssetRecordSetup::isSetUp());
    EXPECT_FALSE(UserApiConfigs::isAssetRecordOpened());
    EXPECT_EQ(done, 0);

    // From here the server accepts the set-up, so the same page can succeed through its retry
    // button without being opened again.
    peer->addOperation("assetline/init", [](const PeerRequest &, const QString &) {
        return apiOk(Json { { "v", 1718000000 } });
    });
    QTest::mouseClick(retry, Qt::LeftButton);
    pumpUntil([&] { return !(done == 0); }, 3000);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(AssetRecordSetup::isSetUp());
    EXPECT_EQ(nav->top()->name(), QStringLiteral("root")) << "the processing page closed";
}

TEST_F(AssetRecordPagesTest, TheGuideStepsThroughItsThreePages)
{
    auto *guide = new AssetRecordSettingPage([](QWidget *) {});
    nav->pushPage(guide, Routes::kAssetRecordSetting);
    auto *next = guide->findChild<QWidget *>(QStringLiteral("asset_record_next"));
    auto *start = guide->findChild<QWidget *>(QStringLiteral("asset_record_start"));
    // Dots count from zero, so dot_1 leads to page index 1, the middle of the three pages. One
    // press of the next button then reaches index 2, the last.
    QTest::mouseClick(guide->findChild<QWidget *>(QStringLiteral("asset_record_dot_1")), Qt::LeftButton);
    EXPECT_EQ(guide->pageIndex(), 1);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(guide->pageIndex(), 2);
    // The last page swaps the next button for the start button. isVisibleTo() asks about
    // visibility relative to the guide, so the answer does not depend on whether the window itself
    // is on screen.
    EXPECT_FALSE(next->isVisibleTo(guide));
    EXPECT_TRUE(start->isVisibleTo(guide));
    // Going back from the last page has to undo the swap, not just the page index.
    guide->goToPage(1);
    EXPECT_TRUE(next->isVisibleTo(guide));
}

TEST_F(AssetRecordPagesTest, EachGuidePageHasItsPictureAndTheSheetPageLinksToASample)
{
    auto *guide = new AssetRecordSettingPage([](QWidget *) {});
    nav->pushPage(guide, Routes::kAssetRecordSetting);
    pumpEvents(3);
    QStringList pictures;
    for (QWidget *w : guide->findChildren<QWidget *>(QStringLiteral("asset_record_guide_picture")))
        pictures << w->property("asset").toString();
    // Sorting makes the comparison independent of the order in which findChildren() returns the
    // widgets; the expected list is therefore alphabetical, not in page order.
    pictures.sort();
    EXPECT_EQ(pictures,
        (QStringList { "assets/icons/asset_record_guide_asset_line.svg",
            "assets/icons/asset_record_guide_balance_sheet.svg",
            "assets/icons/asset_record_guide_start.svg" }));
    for (const QString &path : pictures) {
        // The picture is asked for at 240 by 150, so pixel (120, 75) is its centre. A picture that
        // loads but draws nothing would be transparent there, which the null check alone would not
        // notice.
        const QImage img = IconPixmapCache::instance().icon(path, QSize(240, 150));
        ASSERT_FALSE(img.isNull()) << path.toStdString();
        EXPECT_GT(img.pixelColor(120, 75).alpha(), 0) << path.toStdString() << ": drawn in the middle";
    }
    // The sample link belongs to page index 1, so the guide has to be turned there before the link
    // counts as visible and can be clicked.
    guide->goToPage(1);
    auto *link = guide->findChild<QWidget *>(QStringLiteral("asset_record_sample_report"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisibleTo(guide));
    QTest::mouseClick(link, Qt::LeftButton);
    pumpUntil([this] { return nav->top()->name() == QStringLiteral("balance_sheet_sample"); }, 3000);
    EXPECT_EQ(nav->top()->name(), QStringLiteral("balance_sheet_sample"));
}

TEST(AssetTrendSeries, ModesPickTheirFigure)
{
    BalanceSheet s(0);
    s.totalAsset = 1000;
    s.totalLiability = -300;
    // A liability carries a negative sign, so mode 2 adds the two figures: 1000 + (-300) = 700.
    // Mode 1 gives the assets alone, and mode 3 gives the liability with its sign kept.
    EXPECT_DOUBLE_EQ(assetTrendValue(s, 1), 1000);
    EXPECT_DOUBLE_EQ(assetTrendValue(s, 2), 700);
    EXPECT_DOUBLE_EQ(assetTrendValue(s, 3), -300);
    // The text is a percentage of the size of the change, to one decimal and without the sign:
    // -0.1234 becomes 12.3%. A caller has to show the direction some other way.
    EXPECT_EQ(balanceSheetChangeText(-0.1234), QStringLiteral("12.3%"));
}

TEST(DebtHeader, CellsFollowTheSubtypeAndTheLoanInformation)
{
    Asset debt(QStringLiteral("u1"));
    debt.type = Asset::typeDebtLoan;
    debt.stype = Asset::stypeDebt;
    debt.money = -200;
    debt.incount = 1;
    // Reduces the cells to their captions in order, so one comparison covers which cells appear as
    // well as their sequence. The checks by index further down rely on that sequence.
    auto captions = [](const std::vector<DebtHeaderCell> &cells) {
        QStringList out;
        for (const auto &c : cells)
            out << c.caption;
        return out;
    };
    auto cells = debtHeaderCells(debt, 12.5);
    EXPECT_EQ(captions(cells),
        (QStringList { S::title_debtloan_left_pay_amount(), S::title_debtloan_total_amount(),
            S::title_debt_payed_amount(), S::title_debtloan_total_lixi(), S::debtloan_add_date(),
            S::title_debt_incount() }))
        << "no loan information: no dates";
    // The total reads 0.0 although money is -200, so it is not simply the open balance. The second
    // argument, 12.5, comes back unchanged as the interest cell.
    EXPECT_EQ(cells[1].value, formatMoney(0.0));
    EXPECT_EQ(cells[3].value, formatMoney(12.5));

    // The copy keeps the debt's other fields, so the changed captions come from the subtype, the
    // status and the loan information set here.
    Asset loan = debt;
    loan.stype = Asset::stypeLoan;
    loan.money = 80;
    loan.status = Asset::statusFinished;
    loan.loanInfo = LoanInfo();
    loan.loanInfo->startdate = QStringLiteral("2024-01-02");
    cells = debtHeaderCells(loan, 0);
    EXPECT_EQ(cells[0].caption, S::title_debtloan_left_get_amount());
    EXPECT_EQ(cells[2].caption, S::title_loan_payed_amount());
    EXPECT_EQ(cells[4].value, QStringLiteral("2024-01-02"));
    // A finished loan gets its finish date as the last cell. The cell stays even when no finish
    // time is stored and then says so, instead of disappearing.
    EXPECT_EQ(cells.back().caption, S::debtloan_finish_date());
    EXPECT_EQ(cells.back().value, S::common_not_set()) << "finished without a finish time";
    // With every cell shown, no two captions read the same in any language.
    loan.loanInfo->enddate = QStringLiteral("2024-06-02");
    const std::pair<const char *, const char *> locales[]
        = { { "zh", "CN" }, { "zh", "TW" }, { "zh", "HK" }, { "en", "US" } };
    for (const auto &[language, country] : locales) {
        const std::string locale = std::string(language) + "_" + country;
        // The texts are loaded for the whole process, so each pass replaces the previous language
        // and the captions must be built after this call.
        S::load(AppLocale::of(QString::fromLatin1(language), QString::fromLatin1(country)));
        // A set drops duplicates, so its size equals the list's size exactly when every caption
        // differs. The joined list in the message shows which two collided.
        const QStringList shown = captions(debtHeaderCells(loan, 0));
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size())
            << locale << ": " << shown.join(QStringLiteral(" | ")).toStdString();
    }
    // Names the language for the rest of this process outright, so that it does not depend on
    // which locale happens to stand last in the list above.
    S::load(AppLocale::of(QStringLiteral("en"), QStringLiteral("US")));

    auto bill = [](int type, double money) {
        Bill b;
        b.type = type;
        b.money = money;
        return b;
    };
    // For a loan, interest income is added up and the expense of 9 is ignored: 0.1 + 0.2 = 0.3.
    // The sum is not exactly 0.3 in binary, which is why the comparison allows a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(debtInterestOf(loan,
                         { bill(Bill::InterestIncome, 0.1), bill(Bill::InterestIncome, 0.2),
                             bill(Bill::InterestExpense, 9) }),
        0.3);
}

TEST(AssetValueChart, TicksAreTidyAndTheLinePaints)
{
    // The values run from -40 to 980, so the axis has to reach below zero as well as above the
    // largest point.
    std::vector<AssetChartPoint> points { { "2024/01", 120 }, { "2024/02", 980 }, { "2024/03", -40 } };
    const ChartTicks t = ChartTicks::of(points);
    EXPECT_LE(t.min, -40);
    EXPECT_GE(t.max, 980);
    EXPECT_GT(t.step, 0);
    // The lowest tick is a whole multiple of the step, so zero falls on the tick grid although the
    // data starts at -40.
    EXPECT_DOUBLE_EQ(std::fmod(t.min, t.step), 0);
    QImage img(360, 180, QImage::Format_ARGB32);
    img.fill(Qt::white);
    AssetValueChartLook look;
    look.line = QColor(0xFF2E98FF);
    look.grid = Qt::lightGray;
    look.axisText = Qt::gray;
    look.tooltipBg = Qt::black;
    look.tooltipText = Qt::white;
    {
        // The painter lives in its own block so that it is finished before the image's pixels are
        // read below.
        QPainter p(&img);
        paintAssetValueChart(p, QRectF(img.rect()), points, 1, look);
    }
    // Rebuilds the plot area from the same insets the chart uses, so its right edge is where the
    // last of the three points belongs. A hit there has to give index 2, and a chart with no
    // points gives no index at all.
    const QRectF plot(look.insetLeft, look.insetTop, 360 - look.insetLeft - look.insetRight,
        180 - look.insetTop - look.insetBottom);
    EXPECT_EQ(nearestChartPoint(QRectF(img.rect()), 3, plot.right(), look), 2);
    EXPECT_EQ(nearestChartPoint(QRectF(img.rect()), 0, 10, look), std::nullopt);
    int blue = 0;
    // Counts exact matches of the line colour, so edge pixels blended with the background are left
    // out. Asking for more than 20 proves that something was drawn without fixing the exact shape.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            blue += img.pixelColor(x, y) == look.line;
    EXPECT_GT(blue, 20) << "the line and its points";
}

} // namespace

namespace {

TEST(BalanceSheetRows, AmountsAreGroupedByThousandsWhateverTheUserSwitch)
{
    // The user's own switch for grouping is turned off first; the separators expected below must
    // therefore come from the balance sheet itself.
    SessionContext::instance().setThousandsEnabled(false);
    SessionContext::instance().setMultiCurrency(false);
    struct Case {
        double value;
        std::optional<double> inBase;
        QString amount;
        std::optional<QString> baseLine;
    };
    // 999.99 stays below the first separator, and -2500 keeps its sign in front of the grouped
    // digits. With a base value of 10500 a second line appears, marked with ≈ and grouped the same
    // way; without one there is no second line.
    const Case cases[] = {
        { 1234567.5, std::nullopt, QStringLiteral("1,234,567.50"), std::nullopt },
        { -2500, std::nullopt, QStringLiteral("-2,500.00"), std::nullopt },
        { 999.99, std::nullopt, QStringLiteral("999.99"), std::nullopt },
        { 1500, 10500.0, QStringLiteral("1,500.00"), QStringLiteral("≈10,500.00") },
    };
    for (const Case &c : cases) {
        AssetSnapshot snap;
        snap.value = c.value;
        snap.valueInBase = c.inBase;
        Asset a(QStringLiteral("u1"));
        a.type = Asset::typeCommon;
        snap.asset = a;
        // The value is added to the message because all cases share this line, and a failure would
        // otherwise not tell which one it was.
        EXPECT_EQ(balanceSheetRowAmount(snap), c.amount) << c.value;
        EXPECT_EQ(balanceSheetRowBaseAmount(snap), c.baseLine) << c.value;
    }
}

} // namespace
