#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/typography_v2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {
struct ColorCase {
    const char *name;
    QColor (*op)(const AppTheme &);
    QRgb dark;
    QRgb light;
};
} // namespace

TEST(ColorsV2Test, EachColourPicksItsVariantFromTheTheme)
{
    const AppTheme dark = AppTheme::build(true);
    const AppTheme light = AppTheme::build(false);
    const ColorCase cases[] = {
        { "pageBg", pageBgColorV2, 0xFF101014, 0xFFF5F5F5 },
        { "inputBg", inputBgColorV2, 0xFF131417, 0xFFFAFAFA },
        { "strongText", strongTextColorV2, 0xFFE7EBF0, 0xFF242833 },
        { "tertiaryText", tertiaryTextColorV2, 0xFF676C70, 0xFFA1A7B2 },
        { "divider", dividerColorV2, 0x0FFFFFFF, 0xFFE7E9EC },
        { "glassBorder", glassBorderColorV2, 0x1FFFFFFF, 0x1A000000 },
        { "billImageAction", billImageActionColorV2, 0xFF676C70, 0xFF838994 },
        { "billImageActionIcon", billImageActionIconColorV2, 0xFF666C70, 0xFFA1A7B2 },
        { "pickerBtnBg", pickerBtnBgColor, 0xFF1A1B1F, 0xFFFAFAFA },
        { "cardBg", cardBgColorV2, 0xFF1A1B1F, 0xFFFFFFFF },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.op(dark).rgba(), c.dark) << c.name;
        EXPECT_EQ(c.op(light).rgba(), c.light) << c.name;
    }
    // The dark card follows the scheme's surface rather than a constant.
    EXPECT_EQ(cardBgColorV2(dark), dark.color(ColorRole::Surface));
}

TEST(ColorsV2Test, GlassFillTakesTheDarkAlphaOnlyInTheDarkTheme)
{
    const AppTheme dark = AppTheme::build(true);
    const AppTheme light = AppTheme::build(false);
    EXPECT_EQ(glassBgColorV2(dark).rgba(), 0x85101014u);
    EXPECT_EQ(glassBgColorV2(dark, 0.3).rgba(), 0x4D101014u);
    EXPECT_EQ(glassBgColorV2(light, 0.3).rgba(), 0xB3FFFFFFu);
}

TEST(TypographyV2Test, TextThemeFillsElevenSlotsWithoutColour)
{
    const TextThemeV2 t = TypographyV2(TypographyV2Config { "Fam", 700, 400 }).asTextTheme();
    struct Case {
        TextRole role;
        double size;
        int weight;
    };
    const Case cases[] = {
        { TextRole::DisplayLarge, 22, 700 },
        { TextRole::DisplayMedium, 17, 700 },
        { TextRole::DisplaySmall, 15, 700 },
        { TextRole::HeadlineMedium, 14, 700 },
        { TextRole::HeadlineSmall, 13, 700 },
        { TextRole::TitleLarge, 17, 700 },
        { TextRole::TitleMedium, 15, 700 },
        { TextRole::TitleSmall, 14, 700 },
        { TextRole::BodyLarge, 16, 400 },
        { TextRole::BodyMedium, 15, 400 },
        { TextRole::BodySmall, 13, 400 },
    };
    int set = 0;
    for (const auto &slot : t)
        set += slot.has_value();
    EXPECT_EQ(set, 11);
    for (const auto &c : cases) {
        const auto &s = t[static_cast<size_t>(c.role)];
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(*s, (TextStyleV2 { c.size, c.weight, "Fam" }));
    }
    EXPECT_FALSE(t[static_cast<size_t>(TextRole::AppBarTitle)].has_value());
    // The theme recolours the styles and keeps title small regular.
    EXPECT_EQ(AppTheme::build(false).text(TextRole::TitleSmall).weight, 400);
    EXPECT_EQ(AppTheme::build(false).text(TextRole::DisplayLarge).size, 22);
}

namespace {
bool between(int v, int a, int b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}
} // namespace

TEST(ThemeRoles, EveryRoleIsSetInBothThemesAndItsMidpointLiesBetweenItsEnds)
{
    const AppTheme light = AppTheme::build(false);
    const AppTheme dark = AppTheme::build(true);
    const AppTheme mid = AppTheme::lerp(light, dark, 0.5);
    for (int i = 0; i < static_cast<int>(ColorRole::Count); ++i) {
        SCOPED_TRACE(i);
        const auto role = static_cast<ColorRole>(i);
        const QColor a = light.color(role), b = dark.color(role), m = mid.color(role);
        ASSERT_TRUE(a.isValid());
        ASSERT_TRUE(b.isValid());
        EXPECT_TRUE(between(m.red(), a.red(), b.red()));
        EXPECT_TRUE(between(m.green(), a.green(), b.green()));
        EXPECT_TRUE(between(m.blue(), a.blue(), b.blue()));
        EXPECT_TRUE(between(m.alpha(), a.alpha(), b.alpha()));
    }
}

TEST(ColorsV2Test, NamedColoursBlendDuringTheThemeAnimationInsteadOfJumping)
{
    const AppTheme light = AppTheme::build(false);
    const AppTheme dark = AppTheme::build(true);
    const AppTheme mid = AppTheme::lerp(light, dark, 0.5);
    QColor (*const ops[])(const AppTheme &) = {
        cardBgColorV2,
        pageBgColorV2,
        subtleBgColorV2,
        inputBgColorV2,
        selectedItemSoftBgColorV2,
        strongTextColorV2,
        primaryTextColorV2,
        secondaryTextColorV2,
        tertiaryTextColorV2,
        tabTextColorV2,
        weakIconColorV2,
        softDividerColorV2,
        strongDividerColorV2,
        billImageActionColorV2,
        billImageActionIconColorV2,
        pickerBtnBgColor,
    };
    for (size_t i = 0; i < std::size(ops); ++i) {
        SCOPED_TRACE(i);
        const QColor a = ops[i](light), b = ops[i](dark), m = ops[i](mid);
        // Half way the colour is neither end: it fades with the theme.
        EXPECT_NE(m, a);
        EXPECT_NE(m, b);
        EXPECT_TRUE(between(m.red(), a.red(), b.red()));
    }
}
