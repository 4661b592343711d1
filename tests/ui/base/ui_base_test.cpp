/*
 * Covers the shared look helpers: bill colours, hex texts, card corners, text styles, borders and
 * chart ratios, and the painters and widgets' actions built beside them. Values are compared
 * directly with a light or dark AppTheme built for the test. Painters draw on a small white image,
 * and a few chosen pixels are read back. The last two tests need shown widgets: one scrolls a
 * list, the other opens a route on a Navigator and pops it again.
 */
#include "support/await.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/app_theme.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

// The second argument picks the darker shade and the third is the money colour switch. Turning the
// switch off swaps the colours of two groups, 0, 7, 10 and 1, 6, 11: type 0 goes from 0xFFEB595E
// to 0xFF25B87A, type 1 the other way. The other types ignore the switch.
TEST(UiBase, BillColourByTypeSwitchAndShade)
{
    const AppTheme light = AppTheme::build(false);
    struct Case {
        int type;
        QRgb onLight, onDark, offLight, offDark;
    };
    // Types 2 and 3 have no colour of their own and fall back to the theme's body text, in either
    // shade. It is read from the theme so that the table follows a change there.
    const QRgb body = light.text(TextRole::BodyLarge).color.rgba();
    const Case cases[] = {
        { 0, 0xFFEB595E, 0xFF99393D, 0xFF25B87A, 0xFF1A8256 },
        { 7, 0xFFEB595E, 0xFF99393D, 0xFF25B87A, 0xFF1A8256 },
        { 10, 0xFFEB595E, 0xFF99393D, 0xFF25B87A, 0xFF1A8256 },
        { 1, 0xFF25B87A, 0xFF1A8256, 0xFFEB595E, 0xFF99393D },
        { 6, 0xFF25B87A, 0xFF1A8256, 0xFFEB595E, 0xFF99393D },
        { 11, 0xFF25B87A, 0xFF1A8256, 0xFFEB595E, 0xFF99393D },
        { 4, 0xFF757575, 0xFF757575, 0xFF757575, 0xFF757575 },
        { 9, 0xFF757575, 0xFF757575, 0xFF757575, 0xFF757575 },
        { 5, 0xFF2E98FF, 0xFF1F78CC, 0xFF2E98FF, 0xFF1F78CC },
        { 22, 0xFF2E98FF, 0xFF1F78CC, 0xFF2E98FF, 0xFF1F78CC },
        { 20, 0xFF9E9E9E, 0xFF757575, 0xFF9E9E9E, 0xFF757575 },
        { 2, body, body, body, body },
        { 3, body, body, body, body },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(getBillColor(c.type, false, true, light).rgba(), c.onLight);
        EXPECT_EQ(getBillColor(c.type, true, true, light).rgba(), c.onDark);
        EXPECT_EQ(getBillColor(c.type, false, false, light).rgba(), c.offLight);
        EXPECT_EQ(getBillColor(c.type, true, false, light).rgba(), c.offDark);
    }
    // The switch is read where the caller does not pass it.
    setMoneyColorFlagSource([] { return false; });
    EXPECT_EQ(getBillColor(0).rgba(), 0xFF25B87Au);
    // An empty source means the switch counts as on, so type 0 is back at its first colour.
    // Clearing it also keeps the lambda from affecting later tests, since the source is global.
    setMoneyColorFlagSource({});
    EXPECT_EQ(getBillColor(0).rgba(), 0xFFEB595Eu);
}

TEST(UiBase, HexColourTexts)
{
    // Alpha is written in front of the colour but left out when it is 0xFF. Other alphas lose
    // their leading zeros, so 0x0A gives seven digits, a2e98ff.
    EXPECT_EQ(colorToHex(QColor::fromRgba(0xFF2E98FF)), "2e98ff");
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x0A2E98FF)), "a2e98ff");
    EXPECT_EQ(colorToHex(QColor::fromRgba(0x002E98FF)), "2e98ff")
        << "no leading zeros: six digits, kept whole";
    EXPECT_EQ(colorToHex(std::nullopt), std::nullopt);

    struct Case {
        std::optional<QString> text;
        std::optional<QRgb> expected;
    };
    // Six digits are read as an opaque colour, and eight carry the alpha first. Leading # signs
    // are dropped, even two of them; a wrong length or a digit that is not hex gives no colour.
    const Case cases[] = {
        { QString("#2E98FF"), 0xFF2E98FF },
        { QString("802E98FF"), 0x802E98FF },
        { QString("2e98ff"), 0xFF2E98FF },
        { QString("#FFF"), std::nullopt },
        { QString(""), std::nullopt },
        { std::nullopt, std::nullopt },
        { QString("#zz98ff"), std::nullopt },
        { QString("##2E98FF"), 0xFF2E98FF },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        const auto got = hexToColor(c.text);
        // This has to stop the test on a mismatch: the comparison below dereferences `expected`,
        // which is empty in the cases without a colour.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->rgba(), *c.expected);
        }
    }
}

TEST(UiBase, CornersAndCardBackgrounds)
{
    // The radii run from the top pair to the bottom pair. The first flag rounds the bottom alone,
    // the second the top alone, and the radius is 8 unless given.
    EXPECT_EQ(buildRoundCorner(), (CornerRadii { 8, 8, 8, 8 }));
    EXPECT_EQ(buildRoundCorner(true, false, 4), (CornerRadii { 0, 0, 4, 4 }));
    EXPECT_EQ(buildRoundCorner(false, true), (CornerRadii { 8, 8, 0, 0 }));
    EXPECT_EQ(buildRoundCorner(true, true), (CornerRadii { 8, 8, 0, 0 })) << "only-top wins";

    const AppTheme dark = AppTheme::build(true);
    EXPECT_EQ(buildCardBg(dark).color, dark.color(ColorRole::Surface));
    CardBgOptions square;
    square.supportRound = false;
    square.bgColor = Qt::red;
    EXPECT_EQ(buildCardBg(dark, square).radii, CornerRadii {});
    EXPECT_EQ(buildCardBg(dark, square).color, QColor(Qt::red));
    EXPECT_EQ(buildCardBgRoundTop(dark).radii, (CornerRadii { 8, 8, 0, 0 }));
    EXPECT_EQ(buildCardBgRoundBottom(dark).radii, (CornerRadii { 0, 0, 8, 8 }));

    // Painted: a rounded corner stays clear, the middle is filled.
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&img);
        paintCardBg(p, QRectF(0, 0, 40, 40), buildCardBgRoundTop(dark, QColor(Qt::black)));
    }
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(20, 20), 0xFF000000u);
    // The bottom corners of a round-top card are square, so the fill reaches the very corner
    // pixel.
    EXPECT_EQ(img.pixel(0, 39), 0xFF000000u);
}

TEST(UiBase, PercentBarClampsItsValue)
{
    const AppTheme light = AppTheme::build(false);
    struct Case {
        double value;
        bool barAtStart, barAtEnd;
    };
    // On a bar 100 wide, 0.5 fills up to about x = 50, which covers the sample at 10 but not the
    // one at 90. 1.7 is drawn as a full bar, and zero or less draws no bar.
    const Case cases[]
        = { { 1.7, true, true }, { 0.5, true, false }, { 0, false, false }, { -0.3, false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        QImage img(100, 10, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            paintLinearPercent(p, QRectF(0, 0, 100, 10), Qt::black, c.value, light);
        }
        EXPECT_EQ(img.pixel(10, 5) == 0xFF000000u, c.barAtStart);
        EXPECT_EQ(img.pixel(90, 5) == 0xFF000000u, c.barAtEnd);
        // Asked of each value, so the part without a bar must still differ from the white image.
        EXPECT_NE(img.pixel(90, 5), 0xFFFFFFFFu) << "the track is always there";
    }
}

TEST(UiBase, StylesAndBorders)
{
    const AppTheme light = AppTheme::build(false);
    const AppTheme dark = AppTheme::build(true);
    const TextStyle hint = buildHintTextStyle(light);
    EXPECT_EQ(hint.weight, 400);
    EXPECT_DOUBLE_EQ(hint.size, 13);
    // With no colour given but a size, the colour comes from the theme's small body text and only
    // the size changes.
    const TextStyle sized = buildHintTextStyle(light, std::nullopt, 18.0);
    EXPECT_DOUBLE_EQ(sized.size, 18);
    EXPECT_EQ(sized.color, light.text(TextRole::BodySmall).color);
    EXPECT_EQ(buildMoneyBoldText().weight, 700);
    EXPECT_DOUBLE_EQ(buildMoneyBoldText(20).size, 20);

    // The first flag, the error, wins over the second. With neither set, the border takes the
    // divider colour on the light theme and the hint colour on the dark one.
    EXPECT_EQ(accountInputBorderColor(light, true, true), light.color(ColorRole::Error));
    EXPECT_EQ(accountInputBorderColor(light, false, false), light.color(ColorRole::Divider));
    EXPECT_EQ(accountInputBorderColor(dark, false, false), dark.color(ColorRole::Hint));
    EXPECT_NEAR(accountInputBorderColor(light, false, true).alphaF(), 0.6, 0.01);
}

TEST(UiBase, ChartRatioByWidthClassThenOrientation)
{
    // Width decides first: 800 by 1000 is taller than wide and still gets 3.2. The narrow, tall
    // 450 by 800 falls to 16:9.
    EXPECT_DOUBLE_EQ(getChartRatio(QSizeF(1200, 700)), 3.0);
    EXPECT_DOUBLE_EQ(getChartRatio(QSizeF(800, 1000)), 3.2);
    EXPECT_DOUBLE_EQ(getChartRatio(QSizeF(480, 460)), 3.2);
    EXPECT_DOUBLE_EQ(getChartRatio(QSizeF(450, 800)), 16.0 / 9.0);
}

TEST(UiBase, CircleImagePlaceholderAndBackground)
{
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        CircleImage c;
        c.background = Qt::blue;
        c.foreground = Qt::white;
        c.size = 40;
        c.placeHolder = QStringLiteral("餐");
        paintCircleImage(p, QPointF(0, 0), c);
    }
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu) << "outside the circle";
    EXPECT_EQ(img.pixel(4, 20), QColor(Qt::blue).rgba());
    // Blue is 255 in the background and in the white text alike, so red tells them apart. The
    // shape of the character depends on the installed font, so any light pixel in the middle 20 by
    // 20 will do.
    int light = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            light += qBlue(img.pixel(x, y)) == 255 && qRed(img.pixel(x, y)) > 200;
    EXPECT_GT(light, 0) << "the placeholder character is drawn";
}

TEST(UiBase, ScrollToTopMovesTheListToItsStart)
{
    QListWidget list;
    for (int i = 0; i < 200; ++i)
        list.addItem(QString::number(i));
    list.resize(200, 200);
    list.show();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    // Without this the test could pass on a list that never scrolled: 200 rows must overflow a
    // height of 200.
    ASSERT_GT(list.verticalScrollBar()->value(), 0);
    commonScrollToTop(&list);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    // A null list must be accepted quietly; there is nothing to check but that the call returns.
    commonScrollToTop(nullptr);
}

TEST(UiBase, ShowSheetIsADialogOnDesktopWidthsAndASheetOtherwise)
{
    struct Case {
        QSize window;
        bool asDialog;
        RouteKind expected;
    };
    // A width of 1200 gives a dialog without being asked. At 800 the default is a sheet, and
    // showAsDialog overrides that.
    const Case cases[] = {
        { { 1200, 700 }, false, RouteKind::Dialog },
        { { 800, 700 }, false, RouteKind::Sheet },
        { { 800, 700 }, true, RouteKind::Dialog },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.width());
        QWidget host;
        host.resize(c.window);
        auto *nav = new Navigator(&host);
        nav->setGeometry(QRect(QPoint(), c.window));
        // The root page makes the depth 1, so the opened route is expected at depth 2, and popping
        // it leaves a page behind.
        nav->pushPage(new QWidget(), "/");
        host.show();
        auto *content = new QWidget();
        content->setMinimumSize(200, 100);
        SheetOptions o;
        o.showAsDialog = c.asDialog;
        o.routeName = "sheet";
        bool closed = false;
        // The lambda captures nothing and takes what it needs as parameters, which are kept in the
        // coroutine's frame. The flag is set only after showSheet has finished, so it tells when
        // the route closed.
        auto opener = [](QWidget *from, QWidget *w, SheetOptions opt, bool *flag) -> QCoro::Task<> {
            co_await showSheet(from, w, opt);
            *flag = true;
        };
        auto task = opener(nav->top(), content, o, &closed);
        // A QCoro task starts running when it is called, so the route is already open here without
        // pumping events.
        ASSERT_EQ(nav->depth(), 2);
        EXPECT_EQ(nav->top()->kind(), c.expected);
        nav->pop();
        // The waiting coroutine may resume from the event loop, so events are pumped before the
        // flag is read.
        pumpEvents(5);
        EXPECT_TRUE(closed);
    }
}
