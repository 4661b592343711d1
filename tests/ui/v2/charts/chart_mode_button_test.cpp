#include "ui/theme/theme_state.h"
#include "ui/v2/charts/chart_mode_button.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Pixels of the 24 square glyph that carry ink.
int inkedPixels(int mode)
{
    QWidget parent;
    ChartModeButton button([mode] { return mode; }, &parent);
    QImage img(button.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    button.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    int inked = 0;
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 34; ++x)
            inked += qAlpha(img.pixel(x, y)) > 0;
    return inked;
}

// Both glyphs of the switch are drawn: the line picture comes from the
// packaged icon, the bars are painted.
TEST(ChartModeButtonTest, BothModesDrawTheirGlyph)
{
    EXPECT_GT(inkedPixels(0), 40) << "the line-chart icon did not load";
    EXPECT_GT(inkedPixels(1), 40);
}

} // namespace
