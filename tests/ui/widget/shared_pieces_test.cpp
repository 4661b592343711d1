#include "generated/l10n/s.h"
#include "support/await.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/amount_mask_widget.h"
#include "ui/widget/animation_utils.h"
#include "ui/widget/compat/compat_line_through_text.h"
#include "ui/widget/compat/safe_area_empty.h"
#include "ui/widget/dv_header_item_widget.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/responsive/width_response_frame.h"

#include <QFontMetricsF>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {
class SharedPiecesTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeState::instance().setThemeId(kThemeIdLight); }
    void TearDown() override { ThemeState::instance().setThemeId(kThemeIdLight); }
};
} // namespace

TEST_F(SharedPiecesTest, EmptyHintTextsAndSizes)
{
    EmptyListHintWidget none;
    EXPECT_EQ(none.hintText(), S::common_no_data());
    EXPECT_EQ(none.titleLabel(), nullptr);

    EmptyListHintOptions both;
    both.title = "Nothing yet";
    both.hint = "Add a bill";
    EmptyListHintWidget titled(both);
    EmptyListHintOptions alone;
    alone.hint = "Add a bill";
    EmptyListHintWidget hintOnly(alone);
    const AppTheme &theme = currentTheme();
    EXPECT_EQ(titled.hintLabel()->font().pixelSize(), int(theme.text(TextRole::BodySmall).size));
    EXPECT_EQ(hintOnly.hintLabel()->font().pixelSize(), int(theme.text(TextRole::BodyMedium).size));
    EXPECT_EQ(titled.titleLabel()->font().weight(), QFont::Bold);
}

TEST_F(SharedPiecesTest, EmptyHintPictureFollowsFormThemeAndForceDark)
{
    struct Case {
        bool isV2, forceDark, darkTheme;
        const char *picture;
    };
    const std::vector<Case> cases = {
        { true, true, false, "assets/icons/blank_dark.png" },
        { true, false, false, "assets/icons/book_blank.png" },
        { true, false, true, "assets/icons/blank_dark.png" },
        { false, false, true, "assets/icons/ic_empty_list.svg" },
    };
    for (const Case &c : cases) {
        ThemeState::instance().setThemeId(c.darkTheme ? kThemeIdDark : kThemeIdLight);
        EmptyListHintOptions o;
        o.isV2 = c.isV2;
        o.forceDark = c.forceDark;
        EmptyListHintWidget w(o);
        EXPECT_EQ(w.picture(), c.picture);
        ASSERT_NE(w.image(), nullptr);
        EXPECT_EQ(w.image()->url(), c.picture);
        EXPECT_TRUE(w.image()->loaded()) << c.picture << " is packaged";
    }
    EmptyListHintOptions v2;
    v2.isV2 = true;
    EmptyListHintWidget w(v2);
    EXPECT_EQ(w.image()->sizeHint().width(), 144);
    EmptyListHintOptions v1;
    EmptyListHintWidget w1(v1);
    EXPECT_EQ(w1.image()->sizeHint().height(), 128);
}

TEST_F(SharedPiecesTest, EmptyHintSemanticsLabelOnlyWhenNotEmpty)
{
    EmptyListHintOptions labelled;
    labelled.semanticsLabel = "No bills this month";
    EXPECT_EQ(EmptyListHintWidget(labelled).accessibleName(), "No bills this month");
    EmptyListHintOptions empty;
    empty.semanticsLabel = "";
    EXPECT_TRUE(EmptyListHintWidget(empty).accessibleName().isEmpty());
}

TEST_F(SharedPiecesTest, HeaderCellsFormatTheirValues)
{
    EXPECT_EQ(HeaderMoneyItemWidget(-12.5, "Expense").moneyLabel()->text(), "-12.50");
    EXPECT_EQ(HeaderMoneyItemWidget(0, "Balance").moneyLabel()->text(), "0.00");
    HeaderItemWidget plain("Days", 31);
    EXPECT_EQ(plain.valueLabel()->text(), "31");
    EXPECT_EQ(plain.infoIcon(), nullptr);
    EXPECT_NE(HeaderItemWidget("Days", 31, std::nullopt, QString()).infoIcon(), nullptr)
        << "only the presence of tips matters";
}

TEST_F(SharedPiecesTest, StrikeThroughLines)
{
    const QFont font = TextStyle { 14, 400, {} }.font();
    const QFontMetricsF fm(font);
    const QString text = "Lunch with the team";
    const double all = fm.horizontalAdvance(text);
    const QSizeF view(200, 40);

    const auto one = strikeThroughLines(text, font, all + 1, view);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], QLineF(0, 20, all, 20));

    const double half = all * 0.6;
    const auto two = strikeThroughLines(text, font, half, view);
    ASSERT_EQ(two.size(), 2u);
    QString first = text;
    while (fm.horizontalAdvance(first) > half)
        first.chop(1);
    EXPECT_EQ(two[0], QLineF(0, 10, fm.horizontalAdvance(first), 10));
    EXPECT_EQ(two[1], QLineF(0, 30, fm.horizontalAdvance(text.mid(first.size())), 30));

    // Three lines' worth still draws two; the lower one runs past the edge.
    const auto many = strikeThroughLines(text, font, all / 4, view);
    ASSERT_EQ(many.size(), 2u);
    EXPECT_GT(many[1].length(), all / 4);
}

TEST_F(SharedPiecesTest, WidthResponsiveFrameNarrowsByWidthClassAndOrientation)
{
    struct Case {
        QSizeF window;
        double factor;
    };
    const std::vector<Case> cases = {
        { { 400, 800 }, 1.0 },
        { { 800, 1000 }, 0.8 },
        { { 900, 600 }, 0.6 },
        { { 1200, 1400 }, 0.6 },
        { { 1400, 900 }, 0.4 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(WidthResponsiveFrame::widthFactor(c.window), c.factor) << c.window.width();
    int builds = 0;
    WidthResponsiveFrame frame([&builds] {
        ++builds;
        return new QLabel("content");
    });
    frame.resize(1400, 900);
    frame.show();
    pumpEvents(1);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(frame.content()->width(), 560);
    EXPECT_EQ(frame.content()->x(), 420);
}

TEST_F(SharedPiecesTest, SmallPiecesKeepTheirSizes)
{
    TextStyle s20 { 20, 400, {} };
    AmountMaskWidget mask(s20);
    EXPECT_DOUBLE_EQ(mask.dotSize(), 10);
    EXPECT_EQ(mask.count(), 6);
    EXPECT_DOUBLE_EQ(AmountMaskWidget().dotSize(), 8);
    EXPECT_EQ(SafeAreaEmpty().height(), 24);
    EXPECT_EQ(SafeAreaEmpty(40).height(), 40);
    ArrowIndicatorRightWidget down(std::nullopt, std::nullopt, false);
    EXPECT_FALSE(down.style().isRight);
}

TEST_F(SharedPiecesTest, NetworkImageWrapperBoxesOnlyWithASize)
{
    NetworkImageWrapper svg("assets/icons/ic_empty_list.svg");
    EXPECT_EQ(svg.source(), NetworkImageSource::assetSvg);
    EXPECT_TRUE(svg.loaded());
    EXPECT_FALSE(svg.hasBox());
    EXPECT_EQ(svg.sizeHint(), QSize(128, 128));
    NetworkImageWrapper boxed("assets/icons/ic_empty_list.svg", 40, 20);
    EXPECT_TRUE(boxed.hasBox());
    EXPECT_EQ(boxed.sizeHint(), QSize(40, 20));
    EXPECT_EQ(fittedRect(QSizeF(100, 50), QRectF(0, 0, 40, 40), BoxFit::contain), QRectF(0, 10, 40, 20));
    EXPECT_EQ(fittedRect(QSizeF(100, 50), QRectF(0, 0, 40, 40), BoxFit::fill), QRectF(0, 0, 40, 40));
}

TEST_F(SharedPiecesTest, DropDownPanelEntersFromOneHeightAbove)
{
    EXPECT_EQ(AnimationUtils::dropDownPanelOffset(0), QPointF(0, -1));
    EXPECT_EQ(AnimationUtils::dropDownPanelOffset(1), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(AnimationUtils::dropDownPanelOffset(0.5).y(), -0.5);
    EXPECT_LT(AnimationUtils::dropDownPanelOffset(0.1).y(), -0.9) << "eases in";
}

TEST_F(SharedPiecesTest, LazyLoadEmptyPageShowsOnlyItsAppBar)
{
    LazyLoadEmptyPage bare;
    EXPECT_EQ(bare.appBar(), nullptr);
    LazyLoadEmptyPage titled(QString("Budgets"));
    ASSERT_NE(titled.appBar(), nullptr);
    EXPECT_EQ(titled.appBar()->parentWidget(), &titled);
}
