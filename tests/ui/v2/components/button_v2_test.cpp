#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

TEST(ButtonV2Test, SizesGiveHeightsAndDefaultRadii)
{
    struct Case {
        DVButtonV2Size size;
        int height;
        double radius;
    };
    const Case cases[] = { { DVButtonV2Size::h28, 30, 12 }, { DVButtonV2Size::h30, 32, 12 },
        { DVButtonV2Size::h33, 35, 12 }, { DVButtonV2Size::h40, 42, 8 }, { DVButtonV2Size::h48, 52, 12 } };
    for (const auto &c : cases) {
        std::unique_ptr<DVButtonV2> b(DVButtonV2::label(
            "x", [] {}, c.size));
        EXPECT_EQ(b->look().minHeight, c.height);
        EXPECT_EQ(b->look().radius, c.radius);
        EXPECT_GE(b->sizeHint().height(), c.height);
    }
    // secondaryWhite maps its whole-number size.
    const std::pair<int, int> white[] = { { 32, 32 }, { 28, 30 }, { 33, 35 }, { 30, 32 } };
    for (auto [size, height] : white) {
        DVBtnV2::WhiteOptions o;
        o.size = size;
        std::unique_ptr<DVButtonV2> b(DVBtnV2::secondaryWhite(
            "w", [] {}, o));
        EXPECT_EQ(b->look().minHeight, height) << size;
        EXPECT_TRUE(b->look().pill);
    }
}

TEST(ButtonV2Test, LoadingKeepsItsWidthAndIgnoresTaps)
{
    int presses = 0;
    std::unique_ptr<DVButtonV2> b(DVBtnV2::primary("Save the bill", [&presses] { ++presses; }));
    b->resize(b->sizeHint());
    b->show();
    const int width = b->sizeHint().width();
    b->setLoading(true);
    EXPECT_EQ(b->sizeHint().width(), width);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    b->setLoading(false);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(ButtonV2Test, WithoutOnPressedTheButtonIsDisabled)
{
    std::unique_ptr<DVButtonV2> b(DVBtnV2::primary("Off", {}));
    b->resize(100, 42);
    b->show();
    QTest::mouseClick(b.get(), Qt::LeftButton);
    const ButtonV2Look l = b->look();
    EXPECT_FALSE(l.enabled);
    EXPECT_NE(l.fill, currentTheme().color(ColorRole::Secondary));
}

TEST(ButtonV2Test, SemanticsLabelReplacesTheTextOnlyWhenGiven)
{
    DVBtnV2::PrimaryOptions withId;
    withId.semanticsIdentifier = QStringLiteral("save_button");
    std::unique_ptr<DVButtonV2> a(DVBtnV2::primary(
        "Save", [] {}, withId));
    EXPECT_EQ(a->objectName(), "save_button");
    EXPECT_EQ(a->accessibleName(), "Save");
    DVBtnV2::PrimaryOptions withLabel = withId;
    withLabel.semanticsLabel = QStringLiteral("Save this bill");
    std::unique_ptr<DVButtonV2> b(DVBtnV2::primary(
        "Save", [] {}, withLabel));
    EXPECT_EQ(b->accessibleName(), "Save this bill");
}

TEST(ButtonV2Test, GradientShowsThroughWithItsOwnCornersAndPillIsAStadium)
{
    QLinearGradient g(0, 0, 1, 0);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::red);
    DVBtnV2::GreatOptions o;
    o.bgGradient = g;
    o.borderRadius = 20;
    std::unique_ptr<DVButtonV2> b(DVBtnV2::primaryGreat(
        "Go", [] {}, o));
    const ButtonV2Look l = b->look();
    EXPECT_FALSE(l.fill.isValid());
    EXPECT_EQ(l.radius, 20);
    QImage img(200, 52, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        paintButtonV2(p, l, QRectF(0, 0, 200, 52), QString());
    }
    EXPECT_EQ(img.pixelColor(100, 26), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0); // outside the corner of 20
    EXPECT_EQ(img.pixelColor(8, 26), QColor(Qt::red));

    ButtonV2Look pill = DVButtonV2(DVButtonV2Options {}).look();
    pill.pill = true;
    pill.fill = Qt::blue;
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        paintButtonV2(p, pill, QRectF(0, 0, 200, 52), QString());
    }
    // A stadium: the point 8 in from the left edge at mid-height is filled, the
    // corner region a radius of 8 would fill is not.
    EXPECT_EQ(img.pixelColor(8, 26), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(4, 6).alpha(), 0);
}
