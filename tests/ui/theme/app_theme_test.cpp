/*
 * Pins the theme's colours, text styles and fonts for light and dark, the themes chosen for an id,
 * and the switch from one theme to the next. The AppTheme tests build their themes as values and
 * compare them with fixed tables. The ThemeState tests work on an instance shared by the whole
 * process, so they remove their connections and replace their platform reader before they end.
 * Theme changes are expected to take effect at once, except in the last test, which turns
 * animation on and then off again.
 */
#include "support/await.h"
#include "ui/base/animations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_state.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
// Same RGB, alpha within one step (opacities like 50 % fall between two).
void expectColor(const QColor &actual, QRgb expected)
{
    // QColor::rgb() reports a full alpha whatever the colour has, so both sides are masked down to
    // red, green and blue. Alpha gets its own check below.
    EXPECT_EQ(actual.rgb() & 0xFFFFFF, expected & 0xFFFFFF)
        << std::hex << actual.rgba() << " vs " << expected;
    EXPECT_NEAR(actual.alpha(), qAlpha(expected), 1) << std::hex << actual.rgba() << " vs " << expected;
}

// Expected colours are ARGB with alpha in the top byte: 0xDD000000 is black at 221 of 255, about
// 87 %. A light value of 0 means that the light colour is not checked.
struct RoleCase {
    ColorRole role;
    QRgb light;
    QRgb dark;
};
} // namespace

TEST(AppTheme, SemanticRolesMapToTheSchemeOfEachBrightness)
{
    const RoleCase cases[] = {
        { ColorRole::Primary, 0xFFFFFFFF, 0xFF2E98FF },
        { ColorRole::OnPrimary, 0xDD000000, 0xFFFFFFFF },
        { ColorRole::Secondary, 0xFF2E98FF, 0xFF2E98FF },
        { ColorRole::OnError, 0xFFFFFFFF, 0xFF000000 },
        { ColorRole::Surface, 0xFFFFFFFF, 0xFF1A1B1F },
        { ColorRole::Background, 0xFFF5F5F5, 0xFF101014 },
        { ColorRole::MainText, 0xFF282C35, 0xFFCAD3DB },
        { ColorRole::SubtitleText, 0xFF494F57, 0xFF9E9E9E },
        { ColorRole::CaptionText, 0xFF879099, 0xFF616161 },
        { ColorRole::Hint, 0xFF879099, 0xFF616161 },
        { ColorRole::Divider, 0xFFEDF2F5, 0xFF222222 },
        { ColorRole::Card, 0xFFFFFFFF, 0xFF1A1B1F },
        { ColorRole::Canvas, 0xFFF5F5F5, 0xFF101014 },
        { ColorRole::DialogBackground, 0xFFFFFFFF, 0xFF212121 },
        { ColorRole::BottomSheet, 0xFFFFFFFF, 0xFF1A1B1F },
        { ColorRole::AppBarBackground, 0xFFFFFFFF, 0xFF2E98FF },
        { ColorRole::AppBarForeground, 0xDD000000, 0xFFFFFFFF },
        { ColorRole::Cursor, 0xFF2E98FF, 0xFF2E98FF },
        { ColorRole::Selection, 0x802E98FF, 0x802E98FF },
        { ColorRole::Disabled, 0x99879099, 0x99616161 },
        { ColorRole::RaisedButtonBackground, 0xFF2E98FF, 0xFF2E98FF },
        { ColorRole::TextButtonForeground, 0xFF2E98FF, 0xFF2E98FF },
        { ColorRole::OutlinedButtonForeground, 0xDD000000, 0xFF2E98FF },
        { ColorRole::OutlinedButtonBorder, 0, 0x8A2E98FF }, // light: the toolkit's default
        { ColorRole::CupertinoAction, 0xFFFF5252, 0xFFFF5252 },
    };
    const AppTheme light = AppTheme::build(false);
    const AppTheme dark = AppTheme::build(true);
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());
    for (const auto &c : cases) {
        // Names the failing row by the number of its role, since the loop gives every row the same
        // source line.
        SCOPED_TRACE(static_cast<int>(c.role));
        if (c.light)
            expectColor(light.color(c.role), c.light);
        expectColor(dark.color(c.role), c.dark);
    }
}

TEST(AppTheme, TextFieldsStandApartFromTheSurfacesTheySitOn)
{
    struct Case {
        bool dark;
        ColorRole surface;
    };
    const Case cases[] = {
        { false, ColorRole::PageBgV2 },
        { false, ColorRole::SheetHeaderBgV2 },
        { false, ColorRole::RaisedCardV2 },
        { false, ColorRole::CardBgV2 },
        { false, ColorRole::DialogFrameBg },
        { true, ColorRole::PageBgV2 },
        { true, ColorRole::RaisedCardV2 },
        // The search of a sheet and the field of a text dialog.
        { true, ColorRole::SheetHeaderBgV2 },
        { true, ColorRole::CardBgV2 },
        { true, ColorRole::DialogFrameBg },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.surface)) + (c.dark ? " dark" : " light"));
        const AppTheme t = AppTheme::build(c.dark);
        const QColor field = t.color(ColorRole::InputFieldBgV2), under = t.color(c.surface);
        // The distance adds up the differences of the three channels. A field that is 8 steps away
        // in each reaches 24 and passes, while 7 in each gives 21 and fails.
        const int distance = std::abs(field.red() - under.red()) + std::abs(field.green() - under.green())
            + std::abs(field.blue() - under.blue());
        EXPECT_GE(distance, 24);
    }
}

TEST(AppTheme, TextStylesCarryTheirSizesWeightsAndColours)
{
    struct Case {
        TextRole role;
        double size;
        int weight;
        QRgb lightColor;
    };
    const Case cases[] = {
        { TextRole::DisplayLarge, 22, 700, 0xFF282C35 },
        { TextRole::DisplayMedium, 17, 700, 0xFF282C35 },
        { TextRole::DisplaySmall, 15, 700, 0xFF282C35 },
        { TextRole::HeadlineMedium, 14, 700, 0xFF282C35 },
        { TextRole::HeadlineSmall, 13, 700, 0xFF282C35 },
        { TextRole::TitleLarge, 17, 700, 0xFF282C35 },
        { TextRole::TitleMedium, 15, 700, 0xFF282C35 },
        { TextRole::TitleSmall, 14, 400, 0xFF494F57 },
        { TextRole::BodyLarge, 16, 400, 0xFF282C35 },
        { TextRole::BodyMedium, 15, 400, 0xFF282C35 },
        { TextRole::BodySmall, 13, 400, 0xFF879099 },
        { TextRole::AppBarTitle, 17, 700, 0xDD000000 },
    };
    const AppTheme light = AppTheme::build(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.role));
        const TextStyle &s = light.text(c.role);
        EXPECT_DOUBLE_EQ(s.size, c.size);
        EXPECT_EQ(s.weight, c.weight);
        EXPECT_EQ(s.color.rgba(), c.lightColor);
        const QFont f = s.font();
        // The order of the families matters: the text face comes first and the others serve only
        // characters it lacks.
        EXPECT_EQ(f.families().value(0), "MiSans");
        EXPECT_GT(f.families().size(), 1) << "needs a CJK fallback";
        // Pixel sizes in QFont are whole numbers, so a fractional style size would arrive rounded.
        EXPECT_EQ(f.pixelSize(), qRound(c.size));
    }
    // The table above covers light only, so these two styles check that text colours follow the
    // brightness as well.
    EXPECT_EQ(AppTheme::build(true).text(TextRole::BodySmall).color.rgba(), 0xFF616161u);
    EXPECT_EQ(AppTheme::build(true).text(TextRole::AppBarTitle).color.rgba(), 0xFFFFFFFFu);
}

// Emoji in a text (entry lines, empty states) draw in colour, not as boxes,
// while the digits next to them keep the text face.
TEST(AppTheme, TextStylesDrawEmojiInColourAndDigitsInTheTextFace)
{
    const QFont f = AppTheme::build(false).text(TextRole::BodyLarge).font();
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter p(&image);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8("\xF0\x9F\x8E\x89"));
    }
    bool coloured = false;
    for (int y = 0; y < image.height() && !coloured; ++y)
        for (int x = 0; x < image.width() && !coloured; ++x)
            coloured = QColor(image.pixel(x, y)).hsvSaturation() > 80;
    EXPECT_TRUE(coloured) << "the party popper is drawn by a colour emoji face";
    // QFontInfo gives the face that was really matched. The emoji face must be reached only as a
    // fallback, because as the main face it would draw the digits too.
    EXPECT_NE(QFontInfo(f).family(), "Noto Color Emoji") << "text still uses a text face";
}

// Weights that pick one face of the installed family share one font, and a
// text drawn in the shared font looks exactly as in the font asked for.
TEST(AppTheme, TextStylesOfOneFaceShareAFontAndDrawTheSame)
{
    // The colour is left invalid because it plays no part in the font.
    auto styleFont = [](double size, int weight) { return TextStyle { size, weight, QColor() }.font(); };
    auto drawn = [](const QFont &f) {
        QImage image(160, 28, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(f);
        p.setPen(Qt::black);
        // Chinese characters, digits, punctuation and Latin letters in one line make a change in
        // any of their faces show up in the pixels.
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("餐饮 -1,234.50 Ag"));
        // The painter must let go of the image before it is returned, and its destructor would run
        // only after the return value is made.
        p.end();
        return image;
    };
    for (const int weight : { 300, 400, 500, 600, 700, 800 }) {
        SCOPED_TRACE(weight);
        // This font is set up by hand with the exact weight asked for, so it is the reference for
        // the shared one.
        QFont asked;
        asked.setFamilies(appFontFamilies());
        asked.setPixelSize(16);
        asked.setWeight(static_cast<QFont::Weight>(weight));
        const QFont shared = styleFont(16, weight);
        EXPECT_EQ(shared, styleFont(16, weight));
        EXPECT_EQ(shared.pixelSize(), 16);
        // The two fonts may differ in their stored weight, so the drawn pixels are compared
        // instead of the font objects.
        EXPECT_EQ(drawn(shared), drawn(asked));
    }
    // The packaged family has Regular and Bold only: Medium is Regular,
    // Semibold and Black are Bold.
    if (QFontDatabase::hasFamily(QStringLiteral("MiSans")))
        return;
    EXPECT_EQ(styleFont(16, 800), styleFont(16, 700));
    EXPECT_EQ(styleFont(16, 500), styleFont(16, 400));
    EXPECT_EQ(styleFont(16, 600), styleFont(16, 700));
    EXPECT_NE(styleFont(16, 600), styleFont(16, 400));
    EXPECT_NE(styleFont(15, 400), styleFont(16, 400));
}

TEST(AppTheme, SmallConstants)
{
    EXPECT_EQ(AppColors::warning().rgba(), 0xFFFF9138u);
    EXPECT_DOUBLE_EQ(Dimens::getContentPaddingH(), 16);
    EXPECT_DOUBLE_EQ(Dimens::getContentPaddingH(), 16);
    EXPECT_EQ(AppTheme::blueSwatch()[5].rgba(), 0xFF2E98FFu);
    EXPECT_EQ(AppTheme::blueSwatch()[9].rgba(), 0xFF124A80u);
    // Ordinary text gets no weight at all rather than 400, which leaves the choice to the
    // surrounding style.
    EXPECT_EQ(FontConfigs::getFontWeightForSpan(false), std::nullopt);
    EXPECT_EQ(FontConfigs::getFontWeightForSpan(true), 700);
}

TEST(ThemeHelper, PairsOfThemesForEachId)
{
    struct Case {
        QString id;
        bool platformDark;
        bool firstDark, secondDark, frameDark;
    };
    // "white" and "dblack" ignore the platform. An unknown id such as "purple" follows it: on a
    // light platform the pair is light and then dark, on a dark one both are dark. The frame
    // agrees with the first theme in each row.
    const Case cases[] = {
        { "white", false, false, false, false },
        { "white", true, false, false, false },
        { "dblack", false, true, true, true },
        { "dblack", true, true, true, true },
        { "", false, false, true, false },
        { "", true, true, true, true },
        { "purple", false, false, true, false },
        { "purple", true, true, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.id + (c.platformDark ? " on dark" : " on light")).toStdString());
        const auto [first, second] = ThemeHelper::getTheme(c.id, c.platformDark);
        EXPECT_EQ(first.isDark(), c.firstDark);
        EXPECT_EQ(second.isDark(), c.secondDark);
        EXPECT_EQ(ThemeHelper::frameIsDark(c.id, c.platformDark), c.frameDark);
    }
}

namespace {
// A widget painted from the active theme's roles, as every screen does.
class CanvasProbe : public QWidget {
public:
    // The role is looked up at each paint and not stored, so the next grab() shows the theme
    // active at that moment.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColor(ColorRole::Canvas));
    }
};
} // namespace

TEST(ThemeState, SwitchingTheIdRepaintsWithTheNewRolesAndFollowsThePlatform)
{
    ThemeState &state = ThemeState::instance();
    bool platformDark = false;
    // The reader refers to a local variable while the state outlives the test, so it has to be
    // replaced before the test returns.
    state.setPlatformDarkReader([&platformDark] { return platformDark; });
    state.setThemeId("white");
    int changes = 0;
    // The connection is kept so that it can be cut at the end, since its lambda counts in a local
    // variable.
    auto conn = QObject::connect(&state, &ThemeState::themeChanged, [&changes] { ++changes; });

    CanvasProbe probe;
    probe.resize(20, 20);
    EXPECT_EQ(probe.grab().toImage().pixel(10, 10), 0xFFF5F5F5u);
    // The new canvas is read straight after the switch, which works only while animations are
    // instant.
    state.setThemeId("dblack");
    EXPECT_EQ(probe.grab().toImage().pixel(10, 10), 0xFF101014u);
    EXPECT_TRUE(state.frameDark());

    // Following the platform: a platform change rebuilds the theme, while a
    // fixed choice ignores it.
    state.setThemeId("");
    EXPECT_FALSE(state.theme().isDark());
    platformDark = true;
    // Changing the variable alone has no effect: the state has to be told before it asks the
    // reader again.
    state.platformBrightnessChanged();
    EXPECT_TRUE(state.theme().isDark());
    state.setThemeId("white");
    // Taken after the switch to "white", so that the signals of that switch do not count. The
    // platform then flips back to light, and a fixed id must let it pass without a signal.
    const int before = changes;
    platformDark = false;
    state.platformBrightnessChanged();
    EXPECT_EQ(changes, before);
    // The application palette follows the theme too, so plain Qt widgets get the same window
    // colour.
    EXPECT_EQ(qApp->palette().color(QPalette::Window).rgba(), 0xFFF5F5F5u);

    QObject::disconnect(conn);
    state.setPlatformDarkReader([] { return false; });
    state.setThemeId("");
}

TEST(AppTheme, LerpBlendsEveryColourAndKeepsTheTargetsSizes)
{
    const AppTheme light = AppTheme::build(false);
    const AppTheme dark = AppTheme::build(true);
    const AppTheme start = AppTheme::lerp(light, dark, 0);
    const AppTheme end = AppTheme::lerp(light, dark, 1);
    const AppTheme mid = AppTheme::lerp(light, dark, 0.5);
    // The loop runs up to the Count entry, so a role added before it is covered without a change
    // here.
    for (int i = 0; i < static_cast<int>(ColorRole::Count); ++i) {
        const auto role = static_cast<ColorRole>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(start.color(role), light.color(role));
        EXPECT_EQ(end.color(role), dark.color(role));
        const QColor a = light.color(role), b = dark.color(role), m = mid.color(role);
        // Halfway between two channels may be a fraction: for Surface, red goes from 255 to 26 and
        // the middle is 140.5. The tolerance accepts rounding either way.
        EXPECT_NEAR(m.red(), (a.red() + b.red()) / 2.0, 1);
        EXPECT_NEAR(m.alpha(), (a.alpha() + b.alpha()) / 2.0, 1);
    }
    // Only colours are blended. Sizes come from the target at once, so text does not change size
    // step by step.
    EXPECT_EQ(mid.text(TextRole::BodyLarge).size, dark.text(TextRole::BodyLarge).size);
    EXPECT_TRUE(end.isDark());
    // The blend still counts as light at 0.2 and as dark at 1. The point where it turns is left
    // open here.
    EXPECT_FALSE(AppTheme::lerp(light, dark, 0.2).isDark());
}

TEST(ThemeState, AChangeAnimatesToTheTargetAndARetargetEndsOnTheNewOne)
{
    ThemeState &state = ThemeState::instance();
    state.setPlatformDarkReader([] { return false; });
    // The starting theme is set while changes are still instant, so the animation begins from a
    // settled light theme.
    state.setThemeId("white");
    Animations::setInstant(false);
    QColor last;
    auto conn = QObject::connect(
        &state, &ThemeState::themeChanged, [&] { last = state.theme().color(ColorRole::Canvas); });
    state.setThemeId("dblack");
    // target() names the chosen theme at once, while theme() is still on its way there.
    EXPECT_TRUE(state.target().isDark());
    // Changing again before the first change ends heads for the newest choice.
    state.setThemeId("white");
    EXPECT_TRUE(state.animating());
    // The wait ends early once the animation is done. The check after it tells a finished
    // animation from one that ran out of the time allowed.
    pumpUntil([&] { return !state.animating(); }, 2000);
    EXPECT_FALSE(state.animating());
    // This setting is shared as well, and the other tests read their colours directly after a
    // switch.
    Animations::setInstant(true);
    QObject::disconnect(conn);
    EXPECT_EQ(state.theme().color(ColorRole::Canvas), AppTheme::build(false).color(ColorRole::Canvas));
    // The colour was stored by the last change signal, so that signal must have come with the
    // final theme and not with a blend just short of it.
    EXPECT_EQ(last, AppTheme::build(false).color(ColorRole::Canvas));
    state.setThemeId("");
}
