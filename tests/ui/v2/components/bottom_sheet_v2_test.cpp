#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/kit_fixture.h"

#include <QImage>
#include <QPainter>

namespace {
QWidget *block(int h)
{
    auto *w = new QWidget();
    w->setMinimumHeight(h);
    return w;
}

SheetV2Options overHalf(std::optional<double> minFactor = std::nullopt)
{
    SheetV2Options o;
    o.isOverHalf = true;
    o.minHeightFactor = minFactor;
    return o;
}

class BottomSheetV2Test : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        visibleSheetV2CountProvider().resetForTest();
    }
    std::function<QWidget *()> frame(DVBottomSheetV2::Options o)
    {
        return [o]() mutable { return new DVBottomSheetV2(o); };
    }
    DVBottomSheetV2::Options plain(QString title = "Sheet", int contentHeight = 100)
    {
        DVBottomSheetV2::Options o;
        o.title = std::move(title);
        o.child = block(contentHeight);
        return o;
    }
};
} // namespace

TEST_F(BottomSheetV2Test, CountFollowsNestedSheetsAndTheTruthValueFlipsOnlyAtTheEnds)
{
    auto &counter = visibleSheetV2CountProvider();
    QList<bool> flips;
    QObject::connect(
        &counter, &VisibleSheetV2CountNotifier::hasVisibleChanged, nav, [&flips](bool v) { flips << v; });
    auto outer = showSheetV2(home, frame(plain("outer")));
    EXPECT_EQ(counter.state(), 1);
    auto inner = showSheetV2(home, frame(plain("inner")));
    EXPECT_EQ(counter.state(), 2);
    EXPECT_TRUE(hasVisibleSheetV2Provider());

    nav->pop();
    awaitTask(std::move(inner));
    EXPECT_EQ(counter.state(), 1);
    EXPECT_TRUE(hasVisibleSheetV2Provider());
    nav->pop(QStringLiteral("done"));
    EXPECT_EQ(awaitTask(std::move(outer)).toString(), "done");
    EXPECT_EQ(counter.state(), 0);
    EXPECT_FALSE(hasVisibleSheetV2Provider());
    EXPECT_EQ(flips, QList<bool>({ true, false }));
}

TEST_F(BottomSheetV2Test, HideAtZeroStaysAtZeroAndTellsNobody)
{
    auto &counter = visibleSheetV2CountProvider();
    int told = 0;
    QObject::connect(&counter, &VisibleSheetV2CountNotifier::stateChanged, nav, [&told](int) { ++told; });
    counter.hide();
    EXPECT_EQ(counter.state(), 0);
    EXPECT_EQ(told, 0);
}

TEST_F(BottomSheetV2Test, CountFallsWhenTheBuilderThrows)
{
    auto task = showSheetV2(home, []() -> QWidget * { throw std::runtime_error("broken builder"); });
    EXPECT_THROW(awaitTask(std::move(task)), std::runtime_error);
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 0);
}

TEST_F(BottomSheetV2Test, OverHalfSheetsGetHeightBoundsFromTheWindow)
{
    resizeWindow({ 800, 800 });
    struct Case {
        std::optional<double> minFactor;
        int content;
        int expected;
    };
    const Case cases[] = {
        { std::nullopt, 10, 320 }, // minimum 0.4
        { std::nullopt, 2000, 720 }, // maximum 0.9
        { 0.36, 10, 288 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        DVBottomSheetV2::Options o = plain("s", c.content);
        auto task = showSheetV2(home, frame(o), overHalf(c.minFactor));
        EXPECT_EQ(nav->top()->panelRect().height(), c.expected);
        nav->pop();
        awaitTask(std::move(task));
    }
}

TEST_F(BottomSheetV2Test, FixedHeightSheetTakesItsFactorEvenWithLittleContent)
{
    resizeWindow({ 800, 1000 });
    DVBottomSheetV2::Options o = plain("fixed", 20);
    o.heightFactor = 0.82;
    o.fixedHeight = true;
    auto task = showSheetV2(home, frame(o), overHalf());
    EXPECT_EQ(nav->top()->panelRect().height(), 820);
    EXPECT_EQ(nav->top()->content()->height(), 820);
    tapScrim();
    EXPECT_FALSE(awaitTask(std::move(task)).isValid());
}

TEST_F(BottomSheetV2Test, CloseButtonClosesWithNoValueAndHeaderActionsReplaceIt)
{
    auto task = showSheetV2(home, frame(plain()));
    auto *close = find("dv_bottom_sheet_close_button");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), "Close");
    tap(close);
    EXPECT_FALSE(awaitTask(std::move(task)).isValid());
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 0);

    DVBottomSheetV2::Options o = plain();
    o.headerActions = { DVBtnV2::secondaryWhite("A", [] {}), new DVBottomSheetHeaderLoadingAction() };
    auto second = showSheetV2(home, [o] { return new DVBottomSheetV2(o); });
    EXPECT_EQ(find("dv_bottom_sheet_close_button"), nullptr);
    EXPECT_NE(find("dv_bottom_sheet_header_loading"), nullptr);
    QTest::keyClick(nav->top(), Qt::Key_Escape);
    EXPECT_FALSE(awaitTask(std::move(second)).isValid());
}

TEST_F(BottomSheetV2Test, LongTitleShrinksAndSubtitleTightensTheHeader)
{
    DVBottomSheetV2::Options o = plain(QString(80, QChar('W')));
    o.subtitle = QStringLiteral("sub");
    DVBottomSheetV2 sheet(o);
    sheet.resize(400, 300);
    sheet.show();
    EXPECT_LT(sheet.titleLabel()->fittedFontSize(), 17);
    EXPECT_EQ(sheet.titlePadding(), 12);
    EXPECT_EQ(sheet.titleLabel()->height(), sheet.titleLabel()->sizeHint().height());
    EXPECT_EQ(DVBottomSheetV2(plain("short")).titlePadding(), 20);
}

TEST_F(BottomSheetV2Test, ClosePainterFillsARoundedSquareOnlyWhenNotPlain)
{
    QImage img(26, 26, QImage::Format_ARGB32);
    for (bool plainClose : { false, true }) {
        img.fill(Qt::transparent);
        QPainter p(&img);
        SheetCloseButtonStyle s = sheetCloseButtonStyle(plainClose, 17, {});
        paintSheetCloseButton(p, s, QRectF(0, 0, 26, 26));
        p.end();
        // Just inside an edge, away from the cross and the rounded corners.
        EXPECT_EQ(img.pixelColor(13, 1) == s.fill, !plainClose) << plainClose;
        EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    }
}
