/*
 * Builds the light and dark themes and turns their text styles into fonts. AppTheme::build() goes
 * through ThemeBuilder, which picks a colour scheme and fills arrays of colours and text styles
 * indexed by role; lerp() mixes two finished themes and palette() maps roles onto Qt's palette. In
 * buildThemeData() the order of steps matters, since some roles copy others set earlier.
 * TextStyle::font() works apart from this, with static caches behind a mutex.
 */
#include "ui/theme/app_theme.h"

#include "ui/v2/styles/typography_v2.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace {
QColor withOpacity(QRgb rgb, double opacity)
{
    // Scales the alpha already in `rgb`: 0xDD, about 87%, at opacity 0.12 ends near 10%.
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// An opaque colour at a fractional opacity, alpha = round(opacity × 255).
QColor atOpacity(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgba(rgb);
    // Replaces whatever alpha `rgb` had: 0.06 gives 15 and 0.87 gives 222.
    c.setAlpha(static_cast<int>(std::lround(opacity * 255)));
    return c;
}
} // namespace

QStringList appFontFamilies()
{
    // The emoji faces come after the text faces: they also hold digits, which
    // must keep the text face's look.
    return { QStringLiteral("MiSans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
        QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"), QStringLiteral("Noto Color Emoji"),
        QStringLiteral("Segoe UI Emoji"), QStringLiteral("Apple Color Emoji"), QStringLiteral("sans-serif") };
}

namespace {
// The weight of the face the font database picks for `weight` in the first
// installed family of ours (the nearest, as its matching does). Two weights
// that pick one face (500 where the family has no Medium) then ask for one
// font, loaded once and drawn the same. A bold weight that would be
// emboldened from a lighter face is kept as it is.
int faceWeight(int weight)
{
    // Only the first installed family counts, as the loop returns at the end of that pass; later
    // families are not searched for a closer weight.
    for (const QString &family : appFontFamilies()) {
        if (!QFontDatabase::hasFamily(family))
            continue;
        // A distance of -1 means that no usable face has been found yet.
        int best = weight, bestDistance = -1;
        bool tie = false;
        for (const QString &style : QFontDatabase::styles(family)) {
            // TextStyle::font() does not ask for italics, so an italic face must not decide the
            // weight.
            if (QFontDatabase::italic(family, style))
                continue;
            const int w = QFontDatabase::weight(family, style);
            if (w <= 0)
                continue;
            const int d = std::abs(w - weight);
            if (bestDistance < 0 || d < bestDistance) {
                best = w;
                bestDistance = d;
                tie = false;
            } else if (d == bestDistance && w != best) {
                // Two different weights are equally near, such as 400 and 600 for a wanted 500. A
                // nearer face found later clears the mark.
                tie = true;
            }
        }
        // In these cases the wanted weight goes through unchanged, leaving the choice to Qt's own
        // font matching. For example, 700 stays 700 when the heaviest face is 400, while 500 with
        // faces 400 and 700 becomes 400.
        if (bestDistance < 0 || tie || (weight >= QFont::Bold && best < QFont::Bold))
            return weight;
        return best;
    }
    return weight;
}
} // namespace

QFont TextStyle::font() const
{
    // One shared font per pixel size and face: widgets restyled on every
    // theme change ask for the same few again and again.
    static QMutex lock;
    // Each weight is looked up in the font database once and then remembered, so application fonts
    // need to be registered before the first call that uses the weight.
    static QHash<int, int> faces;
    static QHash<quint64, QFont> fonts;
    // Sizes that round to the same pixel count share a font: 13 and 13.2 both give 13.
    const int pixels = qRound(size);
    // Held until the return, because both caches are read and written below.
    const QMutexLocker locked(&lock);
    int w = weight;
    // A weight of zero or less means unset: it skips the face lookup, and the font keeps Qt's
    // default weight.
    if (w > 0) {
        auto face = faces.constFind(w);
        if (face == faces.constEnd())
            face = faces.insert(w, faceWeight(w));
        w = *face;
    }
    // Pixel size in the upper 32 bits, weight in the lower 32, so no two pairs collide. The
    // style's colour has no part in the font and so none in the key.
    const quint64 key = (quint64(quint32(pixels)) << 32) | quint32(w);
    if (const auto it = fonts.constFind(key); it != fonts.constEnd())
        return *it;
    QFont f;
    f.setFamilies(appFontFamilies());
    f.setPixelSize(pixels);
    if (w > 0)
        f.setWeight(static_cast<QFont::Weight>(w));
    fonts.insert(key, f);
    return f;
}

const ColorScheme &ColorScheme::light()
{
    // The values are matched to the fields by position, and two swapped colours would still
    // compile.
    static const ColorScheme s { false, 0xFFFFFFFF, 0xDD000000, 0xFF2E98FF, 0xFFFFFFFF, 0xFFFF5252,
        0xFFFFFFFF, 0xFFFFFFFF, 0xDD000000, 0xFFF5F5F5, 0xDD000000 };
    return s;
}

const ColorScheme &ColorScheme::darkScheme()
{
    static const ColorScheme s { true, 0xFF2E98FF, 0xFFFFFFFF, 0xFF2E98FF, 0xFFFFFFFF, 0xFFFF5252, 0xFF000000,
        0xFF1A1B1F, 0xFFFFFFFF, 0xFF101014, 0xFFFFFFFF };
    return s;
}

namespace {
QColor blend(const QColor &a, const QColor &b, double t)
{
    // With an invalid colour on either side there is nothing to mix, so `a` stays until t reaches
    // 1 and then `b` takes over.
    if (!a.isValid() || !b.isValid())
        return t < 1 ? a : b;
    // 16-bit channels, so both ends give back exactly the colours blended.
    const QRgba64 x = a.rgba64(), y = b.rgba64();
    // The subtraction is done in int, so a falling channel works too: 65535 to 0 at t = 0.25 gives
    // 49151.
    auto mix = [t](quint16 p, quint16 q) { return static_cast<quint16>(qRound(p + (q - p) * t)); };
    return QColor(QRgba64::fromRgba64(mix(x.red(), y.red()), mix(x.green(), y.green()),
        mix(x.blue(), y.blue()), mix(x.alpha(), y.alpha())));
}
} // namespace

AppTheme AppTheme::lerp(const AppTheme &a, const AppTheme &b, double t)
{
    // Outside 0 to 1 a mixed channel could leave the 16-bit range and wrap.
    t = std::clamp(t, 0.0, 1.0);
    // Whatever is not mixed below, such as text sizes and weights, comes from `b` at once, even at
    // t = 0.
    AppTheme out = b;
    // A flag cannot be mixed, so it switches at the halfway point.
    out._dark = t < 0.5 ? a._dark : b._dark;
    for (size_t i = 0; i < out._colors.size(); ++i)
        out._colors[i] = blend(a._colors[i], b._colors[i], t);
    for (size_t i = 0; i < out._texts.size(); ++i)
        out._texts[i].color = blend(a._texts[i].color, b._texts[i].color, t);
    return out;
}

AppTheme AppTheme::build(bool darkMode)
{
    // The kind -1 selects the dark scheme in getThemeData(); other values select the light one.
    return ThemeBuilder::getThemeData(darkMode ? -1 : 0);
}

const std::array<QColor, 10> &AppTheme::blueSwatch()
{
    // Ordered from lightest to darkest; index 5 equals the secondary colour of both schemes.
    static const std::array<QColor, 10> swatch { QColor::fromRgba(0xFFE6F2FF), QColor::fromRgba(0xFFCCE5FF),
        QColor::fromRgba(0xFF99CCFF), QColor::fromRgba(0xFF66B5FF), QColor::fromRgba(0xFF3FA4FF),
        QColor::fromRgba(0xFF2E98FF), QColor::fromRgba(0xFF2387E6), QColor::fromRgba(0xFF1F78CC),
        QColor::fromRgba(0xFF1A69B3), QColor::fromRgba(0xFF124A80) };
    return swatch;
}

QPalette AppTheme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, color(ColorRole::Background));
    p.setColor(QPalette::WindowText, color(ColorRole::MainText));
    p.setColor(QPalette::Base, color(ColorRole::Surface));
    p.setColor(QPalette::AlternateBase, color(ColorRole::Background));
    p.setColor(QPalette::Text, color(ColorRole::MainText));
    p.setColor(QPalette::Button, color(ColorRole::Surface));
    p.setColor(QPalette::ButtonText, color(ColorRole::MainText));
    p.setColor(QPalette::Highlight, color(ColorRole::Selection));
    p.setColor(QPalette::HighlightedText, color(ColorRole::MainText));
    p.setColor(QPalette::PlaceholderText, color(ColorRole::Hint));
    p.setColor(QPalette::ToolTipBase, color(ColorRole::DialogBackground));
    p.setColor(QPalette::ToolTipText, color(ColorRole::MainText));
    p.setColor(QPalette::Link, color(ColorRole::Secondary));
    // The calls above set a role for every colour group, the disabled one included, so these
    // overrides have to come after them.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, color(ColorRole::Disabled));
    return p;
}

AppTheme ThemeBuilder::getThemeData(int kind)
{
    return buildThemeData(kind == -1 ? ColorScheme::darkScheme() : ColorScheme::light());
}

AppTheme ThemeBuilder::buildThemeData(const ColorScheme &s)
{
    AppTheme t;
    t._dark = s.dark;
    const bool dark = s.dark;
    auto set = [&t](ColorRole r, QColor c) { t._colors[static_cast<size_t>(r)] = c; };
    // fromRgba() keeps the leading alpha byte, which QColor's plain QRgb constructor ignores. The
    // translucent values below depend on it: 0x1FFFFFFF is white at about 12%.
    auto rgb = [](QRgb v) { return QColor::fromRgba(v); };

    const QColor mainText = FontConfigs::getTextColorMain(dark);
    const QColor subtitle = FontConfigs::getTextColorSubtitle(dark);
    const QColor caption = FontConfigs::getTextColorCaption(dark);
    // Scales the caption colour's own alpha to 60%; the disabled and unselected roles share the
    // result.
    QColor caption60 = caption;
    caption60.setAlphaF(caption.alphaF() * 0.6);

    set(ColorRole::Primary, rgb(s.primary));
    set(ColorRole::OnPrimary, rgb(s.onPrimary));
    set(ColorRole::Secondary, rgb(s.secondary));
    set(ColorRole::OnSecondary, rgb(s.onSecondary));
    set(ColorRole::Error, rgb(s.error));
    set(ColorRole::OnError, rgb(s.onError));
    set(ColorRole::Surface, rgb(s.surface));
    set(ColorRole::OnSurface, rgb(s.onSurface));
    set(ColorRole::Background, rgb(s.background));
    set(ColorRole::OnBackground, rgb(s.onBackground));
    set(ColorRole::MainText, mainText);
    set(ColorRole::SubtitleText, subtitle);
    set(ColorRole::CaptionText, caption);
    set(ColorRole::Divider, rgb(dark ? 0xFF222222 : 0xFFEDF2F5));
    set(ColorRole::Hint, caption);
    set(ColorRole::Disabled, caption60);
    set(ColorRole::UnselectedControl, caption60);
    set(ColorRole::Card, rgb(s.surface));
    set(ColorRole::Canvas, rgb(s.background));
    set(ColorRole::DialogBackground, rgb(dark ? 0xFF212121 : s.surface));
    set(ColorRole::BottomSheet, rgb(s.surface));
    set(ColorRole::BottomBar, rgb(s.surface));
    set(ColorRole::AppBarBackground, rgb(s.primary));
    set(ColorRole::AppBarForeground, rgb(s.onPrimary));
    set(ColorRole::Cursor, rgb(s.secondary));
    set(ColorRole::Selection, withOpacity(s.secondary, 0.5));
    set(ColorRole::InputUnderline, rgb(0x1F000000));
    set(ColorRole::InputErrorUnderline, rgb(0xFFFF5252));
    set(ColorRole::ChipBackground, rgb(s.surface));
    set(ColorRole::ChipDisabled, caption60);
    set(ColorRole::ChipSelected, rgb(s.primary));
    // Dark buttons keep the toolkit's defaults, which take the scheme's primary.
    set(ColorRole::RaisedButtonBackground, rgb(dark ? s.primary : s.secondary));
    set(ColorRole::RaisedButtonForeground, rgb(dark ? s.onPrimary : s.onSecondary));
    set(ColorRole::TextButtonForeground, rgb(dark ? s.primary : s.secondary));
    set(ColorRole::OutlinedButtonForeground, rgb(dark ? s.primary : s.onPrimary));
    set(ColorRole::OutlinedButtonBorder,
        dark ? withOpacity(s.primary, 0.54) : withOpacity(s.onSurface, 0.12));
    set(ColorRole::CupertinoPrimary, rgb(s.secondary));
    set(ColorRole::CupertinoAction, rgb(0xFFFF5252));
    set(ColorRole::Scrim, rgb(0x8A000000));

    // Second-generation colours, dark value first.
    auto both
        = [&](ColorRole r, QRgb darkValue, QRgb lightValue) { set(r, rgb(dark ? darkValue : lightValue)); };
    // The same in both themes: hues that carry a meaning, and marks over pictures.
    const auto fixed = [&](ColorRole r, QRgb value) { set(r, rgb(value)); };
    set(ColorRole::CardBgV2, rgb(dark ? s.surface : 0xFFFFFFFF));
    both(ColorRole::PageBgV2, 0xFF101014, 0xFFF5F5F5);
    both(ColorRole::SubtleBgV2, 0xFF101014, 0xFFF2F3F5);
    both(ColorRole::InputBgV2, 0xFF131417, 0xFFFAFAFA);
    both(ColorRole::SelectedItemSoftBgV2, 0xFF242D3A, 0xFFEFF7FF);
    both(ColorRole::StrongTextV2, 0xFFE7EBF0, 0xFF242833);
    both(ColorRole::PrimaryTextV2, 0xFFCAD3DB, 0xFF282C35);
    // This role and the next are read back for the image-panel actions further down, so they have
    // to be set before those.
    both(ColorRole::SecondaryTextV2, 0xFF8A8F98, 0xFF838994);
    both(ColorRole::TertiaryTextV2, 0xFF676C70, 0xFFA1A7B2);
    both(ColorRole::TabTextV2, 0xFFF2F3F6, 0xFF191919);
    both(ColorRole::WeakIconV2, 0xFF4D4D51, 0xFFA1A7B2);
    set(ColorRole::DividerV2, dark ? atOpacity(0xFFFFFFFF, 0.06) : rgb(0xFFE7E9EC));
    both(ColorRole::SoftDividerV2, 0xFF242429, 0xFFF4F4F4);
    both(ColorRole::StrongDividerV2, 0xFF353538, 0xFFE8E9EB);
    both(ColorRole::GlassBorderV2, 0x1FFFFFFF, 0x1A000000);
    set(ColorRole::GlassBgV2, dark ? atOpacity(0xFF101014, kGlassDarkAlpha) : atOpacity(0xFFFFFFFF, 0.7));
    // The image-panel actions borrow the text colours; the dark icon is its own value.
    set(ColorRole::BillImageActionV2, t.color(dark ? ColorRole::TertiaryTextV2 : ColorRole::SecondaryTextV2));
    set(ColorRole::BillImageActionIconV2, dark ? rgb(0xFF666C70) : t.color(ColorRole::TertiaryTextV2));
    both(ColorRole::PickerBtnBgV2, 0xFF1A1B1F, 0xFFFAFAFA);
    both(ColorRole::RaisedCardV2, 0xFF242429, 0xFFFFFFFF);
    both(ColorRole::SheetHeaderBgV2, 0xFF1A1B1F, 0xFFF5F5F5);
    both(ColorRole::SheetCloseBgV2, 0xFF313235, 0xFFFAFAFA);
    both(ColorRole::SheetPlainBgV2, 0xFF1A1B1F, 0xFFFFFFFF);
    fixed(ColorRole::CategoryCellIconV2, 0xFFA1A7B2);
    // The alpha byte comes first: 0x0F is about 6% white on dark, 0x0A about 4% black on light.
    both(ColorRole::CategoryPanelCellV2, 0x0FFFFFFF, 0x0A000000);
    both(ColorRole::HeaderCoverShadeV2, 0x2E000000, 0x33000000);
    fixed(ColorRole::HeaderCoverBandV2, 0x33000000);
    set(ColorRole::DialogFrameBg, dark ? rgb(0xFF1A1B1F) : t.color(ColorRole::DialogBackground));
    fixed(ColorRole::AccentV2, 0xFF2E98FF);
    fixed(ColorRole::OnAccentV2, 0xFFFFFFFF);
    fixed(ColorRole::DangerTextV2, 0xFFEB545E);
    both(ColorRole::DangerSoftBgV2, 0xFF2B2024, 0xFFF4E9E9);
    fixed(ColorRole::FavourableV2, 0xFF25B87A);
    fixed(ColorRole::UnfavourableV2, 0xFFEB595E);
    fixed(ColorRole::SwitchThumb, 0xFFFFFFFF);
    set(ColorRole::ToastBg, atOpacity(0xFF000000, 0.87));
    fixed(ColorRole::ToastText, 0xFFFFFFFF);
    fixed(ColorRole::ToastErrorBg, 0xFFF44336);
    // Light pages and sheet headers share one grey, and dark sheet headers,
    // cards and dialogs one surface: a field on any of them needs its own.
    both(ColorRole::InputFieldBgV2, 0xFF2D2E34, 0xFFE9EBEE);
    // Dark themes use white at about 70%, light ones solid black.
    both(ColorRole::BillStrikeV2, 0xB2FFFFFF, 0xFF000000);
    fixed(ColorRole::AssetModeGridV2, 0xFF12AA9C);
    fixed(ColorRole::CalendarDisabledDayV2, 0xFFBFBFBF);
    // Over a picture, so the same in both themes.
    fixed(ColorRole::ImageOverlayScrimV2, 0x5A000000);
    fixed(ColorRole::ImageOverlayTrackV2, 0x50FFFFFF);
    fixed(ColorRole::ImageOverlayFgV2, 0xFFFFFFFF);
    fixed(ColorRole::ImageBadgeBgV2, 0xAA000000);
    set(ColorRole::ImageViewerBgV2, QColor(Qt::black));
    fixed(ColorRole::ImageViewerPanelV2, 0xEB2A2A2E);
    fixed(ColorRole::ImageGalleryMutedV2, 0xFFD0D0D0);
    fixed(ColorRole::FilterScrimV2, 0x33000000);
    fixed(ColorRole::ChartPlaceholderV2, 0xFFE0E0E0);
    fixed(ColorRole::CropShadeV2, 0x96000000);
    set(ColorRole::NoticeOrangeV2, AppColors::warning());
    // The brand blue, lighter on dark pages so the ring stands out from cards and fills.
    both(ColorRole::FocusRingV2, 0xFF6CB6FF, 0xFF2E98FF);
    both(ColorRole::FocusRingInnerV2, 0xFF101114, 0xFFFFFFFF);
    fixed(ColorRole::FeedbackWarningHueV2, 0xFFD68910);
    fixed(ColorRole::FeedbackSuccessHueV2, 0xFF22A06B);
    fixed(ColorRole::HashtagV2, 0xFF009688);
    fixed(ColorRole::GuideSubmitV2, 0xFFF4673C);
    fixed(ColorRole::MediaShadeV2, 0xFF000000);
    fixed(ColorRole::SavingCustomV2, 0xFF007AFF);
    fixed(ColorRole::SavingDaily365V2, 0xFFFF6150);
    fixed(ColorRole::SavingWeekly52V2, 0xFF8C62D1);
    fixed(ColorRole::SavingReverseWeekly52V2, 0xFF6592FD);
    fixed(ColorRole::SavingFixedAmountV2, 0xFF32ACE5);
    fixed(ColorRole::SavingFixedAmount12V2, 0xFFFF9500);
    fixed(ColorRole::SavingFixedAmount36V2, 0xFFFF2C55);
    fixed(ColorRole::SavingRecordV2, 0xFF326BEB);
    fixed(ColorRole::SavingCheerV2, 0xFFFFC107);
    fixed(ColorRole::Confetti1V2, 0xFFF44336);
    fixed(ColorRole::Confetti2V2, 0xFF2196F3);
    fixed(ColorRole::Confetti3V2, 0xFF4CAF50);
    fixed(ColorRole::Confetti4V2, 0xFFFFEB3B);
    fixed(ColorRole::Confetti5V2, 0xFFF4673C);
    fixed(ColorRole::MatchGoodV2, 0xFF34C759);
    fixed(ColorRole::MatchFairV2, 0xFFFF9500);
    fixed(ColorRole::MatchPoorV2, 0xFFFF3B30);
    both(ColorRole::CompanionTitleV2, 0xFFF2F0FF, 0xFF2B225C);
    both(ColorRole::CompanionSubtitleV2, 0xFFB8B2D9, 0xFF6B658F);
    both(ColorRole::CompanionAccentV2, 0xFF9B8CFF, 0xFF6C5CE7);
    both(ColorRole::CompanionBgTopV2, 0xFF231F3A, 0xFFEEEAFF);
    both(ColorRole::CompanionBgBottomV2, 0xFF14131C, 0xFFFFFFFF);
    both(ColorRole::CompanionCardV2, 0xFF2A273D, 0xFFFFFFFF);
    // Has the same values as CompanionAccentV2 but is a role of its own, so a change to one does
    // not reach the other.
    both(ColorRole::CompanionButtonV2, 0xFF9B8CFF, 0xFF6C5CE7);
    // The dark theme's button is the lighter violet, so its text is dark, the reverse of the light
    // theme.
    both(ColorRole::CompanionButtonTextV2, 0xFF14131C, 0xFFFFFFFF);

    auto text = [&t](TextRole r, double size, int weight, QColor c) {
        t._texts[static_cast<size_t>(r)] = TextStyle { size, weight, c };
    };
    // The display, headline, title and body slots come from the second-generation
    // typography; the theme gives each its colour, and keeps title small regular.
    const TextThemeV2 v2
        = TypographyV2(TypographyV2Config { QStringLiteral("MiSans"), 700, 400 }).asTextTheme();
    // The slot index is cast straight to a TextRole, so the typography's slots and the enum must
    // keep the same order. An empty slot leaves that role's style as it was.
    for (size_t i = 0; i < v2.size(); ++i) {
        if (!v2[i])
            continue;
        const auto role = static_cast<TextRole>(i);
        // Small titles and small body text get the weaker subtitle and caption colours; the other
        // slots use the main text colour.
        const QColor c = role == TextRole::TitleSmall ? subtitle
            : role == TextRole::BodySmall             ? caption
                                                      : mainText;
        text(role, v2[i]->size, v2[i]->weight, c);
    }
    // Has to follow the loop, which would otherwise write the typography's weight over it.
    t._texts[static_cast<size_t>(TextRole::TitleSmall)].weight = 400;
    // The app bar is filled with the scheme's primary colour, so its title takes the matching
    // onPrimary.
    text(TextRole::AppBarTitle, 17, 700, rgb(s.onPrimary));
    text(TextRole::CupertinoPicker, 20, 400, mainText);
    return t;
}

QColor FontConfigs::getTextColorMain(bool isDark)
{
    // The same pair as PrimaryTextV2 in buildThemeData(), written out separately, so both places
    // need changing to stay equal.
    return QColor::fromRgba(isDark ? 0xFFCAD3DB : 0xFF282C35);
}

QColor FontConfigs::getTextColorSubtitle(bool isDark)
{
    return QColor::fromRgba(isDark ? 0xFF9E9E9E : 0xFF494F57);
}

QColor FontConfigs::getTextColorCaption(bool isDark)
{
    // Also feeds Hint and, at 60% opacity, Disabled, UnselectedControl and ChipDisabled, so a
    // change here shifts those as well.
    return QColor::fromRgba(isDark ? 0xFF616161 : 0xFF879099);
}

std::optional<int> FontConfigs::getFontWeightForSpan(bool platformBoldText)
{
    if (platformBoldText)
        return 700;
    // No value means there is no weight to override; it differs from returning a regular weight
    // such as 400.
    return std::nullopt;
}

QColor AppColors::warning()
{
    static const QColor c = QColor::fromRgba(0xFFFF9138);
    return c;
}

// A negative value marks the padding as not set yet.
double Dimens::_contentPaddingH = -1;

double Dimens::getContentPaddingH()
{
    // The first call stores 16 and later calls return it. A positive value already stored is kept,
    // while zero counts as unset.
    if (_contentPaddingH <= 0)
        _contentPaddingH = 16;
    return _contentPaddingH;
}
