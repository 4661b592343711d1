#include "ui/theme/theme_state.h"
#include "ui/v2/dv_chart/dv_pie_chart.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

QImage ring(const std::vector<DVPieData> &data, double gap = 0.03)
{
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPieRing(p, QSizeF(200, 200), data, 20, gap, 65, 4);
    return img;
}

// The pixel on the ring's centre line at a clockwise angle from 12 o'clock.
QColor onRing(const QImage &img, double fromTop)
{
    const double a = -kPi / 2 + fromTop;
    return img.pixelColor(qRound(100 + 65 * std::cos(a)), qRound(100 + 65 * std::sin(a)));
}
} // namespace

TEST(DVPieChartPaint, SlicesAreDrawnClockwiseFromTwelveWithGaps)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    const QImage img = ring({ { 25, red, "a", "25%" }, { 75, blue, "b", "75%" } });
    EXPECT_EQ(onRing(img, kPi / 4), red); // within the first quarter
    EXPECT_EQ(onRing(img, kPi), blue);
    EXPECT_EQ(onRing(ring({ { 25, red, "a", "" }, { 75, blue, "b", "" } }, 0.3), 0),
        QColor(Qt::white)); // a gap at 12
    EXPECT_EQ(img.pixelColor(100, 100), QColor(Qt::white)); // the hole
}

TEST(DVPieChartPaint, NoTotalGivesAGreyRingAndAFullShareAFullRing)
{
    const QColor red(255, 0, 0);
    EXPECT_EQ(onRing(ring({ { 0, red, "a", "" } }), 1), QColor::fromRgba(0xFFEEEEEE));
    const QImage full = ring({ { 0, Qt::green, "z", "" }, { 100, red, "a", "" } });
    EXPECT_EQ(onRing(full, 0), red);
    EXPECT_EQ(onRing(full, 3), red);
    // 99.9 % or more: a full ring with the tiny slice painted over it.
    const QImage big = ring({ { 9995, red, "a", "" }, { 5, QColor(0, 0, 255), "b", "" } });
    EXPECT_EQ(onRing(big, kPi), red);
    EXPECT_EQ(onRing(big, 2 * kPi - 0.015 * kPi), QColor(0, 0, 255));
}

TEST(DVPieChartPaint, SectorOutlineIsRoundedUnlessTooThin)
{
    const QPointF c(100, 100);
    const QPainterPath rounded = buildRoundedSectorPath(c, 0, kPi / 2, 55, 75, 4);
    EXPECT_TRUE(rounded.contains(QPointF(100 + 65 * std::cos(kPi / 4), 100 + 65 * std::sin(kPi / 4))));
    // The sharp outer corner at angle 0 is cut off by the rounding.
    EXPECT_FALSE(rounded.contains(QPointF(174.8, 100.3)));
    const QPainterPath sharp = buildRoundedSectorPath(c, 0, 0.001, 55, 75, 4);
    EXPECT_FALSE(sharp.isEmpty());
    EXPECT_TRUE(sharp.boundingRect().contains(QPointF(74.9 + 100, 100.01)));
}

TEST(DVPieChartLabels, OnlySlicesOfThreePercentGetALabelOnTheirSide)
{
    ThemeState::instance().setThemeId(kThemeIdLight);
    const QFont font = pieLabelFont(currentTheme());
    const std::vector<DVPieData> data { { 60, Qt::red, "Right side", "60.00%" },
        { 38, Qt::blue, "Left", "38.00%" }, { 2, Qt::green, "Tiny", "2.00%" } };
    const auto labels = buildPieLabels(data, 320, 220, 90, font);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_TRUE(labels[0].isRight);
    EXPECT_NEAR(labels[0].left.value_or(-1), 160 + std::cos(-kPi / 2 + 0.6 * kPi) * 90, 1e-9);
    EXPECT_FALSE(labels[1].isRight);
    EXPECT_TRUE(labels[1].right.has_value());
    EXPECT_FALSE(labels[1].left.has_value());
    for (const auto &l : labels) {
        EXPECT_GE(l.top, 6);
        EXPECT_LE(l.maxWidth, pieLabelWidthCap(320));
    }
    EXPECT_TRUE(buildPieLabels({ { 0, Qt::red, "a", "" } }, 320, 220, 90, font).empty());
}

TEST(DVPieChartWidget, EmptyDataShowsNothing)
{
    DVPieChart chart({});
    chart.resize(300, 200);
    QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    chart.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage white(img.size(), img.format());
    white.fill(Qt::white);
    EXPECT_EQ(img, white);
    DVPieChart sized({ { 1, Qt::red, "a", "" } });
    sized.resize(300, 200);
    EXPECT_DOUBLE_EQ(sized.ringRadius(), 65);
    EXPECT_DOUBLE_EQ(sized.labelRadius(), 65 + 10 + 15);
}
