#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <array>
#include <optional>

// Semantic colour roles. Widgets ask the active theme for a role, never for
// a literal colour.
enum class ColorRole {
    Primary,
    OnPrimary,
    Secondary,
    OnSecondary,
    Error,
    OnError,
    Surface,
    OnSurface,
    Background,
    OnBackground,
    MainText,
    SubtitleText,
    CaptionText,
    Divider,
    Hint,
    Disabled,
    UnselectedControl,
    Card,
    Canvas,
    DialogBackground,
    BottomSheet,
    BottomBar,
    AppBarBackground,
    AppBarForeground,
    Cursor,
    Selection,
    InputUnderline,
    InputErrorUnderline,
    ChipBackground,
    ChipDisabled,
    ChipSelected,
    RaisedButtonBackground,
    RaisedButtonForeground,
    TextButtonForeground,
    OutlinedButtonForeground,
    OutlinedButtonBorder,
    CupertinoPrimary,
    CupertinoAction,
    Scrim,
    // Second-generation design: named colours with a light and a dark value.
    CardBgV2,
    PageBgV2,
    SubtleBgV2,
    InputBgV2,
    SelectedItemSoftBgV2,
    StrongTextV2,
    PrimaryTextV2,
    SecondaryTextV2,
    TertiaryTextV2,
    TabTextV2,
    WeakIconV2,
    DividerV2,
    SoftDividerV2,
    StrongDividerV2,
    GlassBorderV2,
    GlassBgV2,
    BillImageActionV2,
    BillImageActionIconV2,
    PickerBtnBgV2,
    // Kit surfaces and accents.
    RaisedCardV2, // dialog cards, white secondary buttons, sheet body cards
    SheetHeaderBgV2, // behind a sheet's header and around its body card
    SheetCloseBgV2, // the round close button of sheets
    SheetPlainBgV2, // plain second-generation sheets without a body card
    CategoryCellIconV2, // an unchosen category cell's icon
    CategoryPanelCellV2, // an unchosen cell on the open sub-category panel
    HeaderCoverShadeV2, // over a header card's cover picture, so its texts read
    HeaderCoverBandV2, // under the totals band of a header card with a picture
    DialogFrameBg, // the first-generation dialog frame
    AccentV2, // the brand blue of tonal buttons
    OnAccentV2, // labels on filled accent, danger and gradient buttons
    DangerTextV2, // labels of destructive white buttons
    DangerSoftBgV2, // fill of destructive white buttons
    FavourableV2, // a change for the better (per the money-colour switch), the default book's tag
    UnfavourableV2, // a change for the worse
    SwitchThumb,
    ToastBg,
    ToastText,
    ToastErrorBg,
    InputFieldBgV2, // text fields of the kit, apart from the page they sit on
    BillStrikeV2, // the line through a deleted or refunded bill's title
    AssetModeGridV2, // the grid choice of the account chooser's display modes
    CalendarDisabledDayV2, // days outside a calendar's range
    ImageOverlayScrimV2, // dims a picture while it uploads
    ImageOverlayTrackV2, // the track of the upload ring over a picture
    ImageOverlayFgV2, // the upload ring and its text over a picture
    ImageBadgeBgV2, // the amount badge on a picture
    ImageViewerBgV2, // behind a picture shown whole
    ImageViewerPanelV2, // the info panel over a picture shown whole
    ImageGalleryMutedV2, // the gallery's month titles
    FilterScrimV2, // behind an open drop-down filter panel
    ChartPlaceholderV2, // the ring of a pie without slices
    CropShadeV2, // outside the crop frame
    NoticeOrangeV2, // an orange notice line in a text block
    FocusRingV2, // the ring around the control that has the keyboard focus
    FocusRingInnerV2, // the thin line just inside that ring
    // Fixed signal hues of single screens, the same in both themes unless noted.
    FeedbackWarningHueV2, // mixed into the feedback badges of a warning
    FeedbackSuccessHueV2, // mixed into the feedback badges of a success
    HashtagV2, // a hashtag in a feedback text
    GuideSubmitV2, // the help centre's submit card
    MediaShadeV2, // the dark shades laid over pictures and videos
    SavingCustomV2, // the saving plan kinds, each its own hue
    SavingDaily365V2,
    SavingWeekly52V2,
    SavingReverseWeekly52V2,
    SavingFixedAmountV2,
    SavingFixedAmount12V2,
    SavingFixedAmount36V2,
    SavingRecordV2, // a recorded deposit, and a plan without a hue of its own
    SavingCheerV2, // the star of the level alert
    Confetti1V2, // the level alert's confetti
    Confetti2V2,
    Confetti3V2,
    Confetti4V2,
    Confetti5V2,
    MatchGoodV2, // an automation match score: good, fair, poor
    MatchFairV2,
    MatchPoorV2,
    CompanionTitleV2, // the companion apps sheet, light and dark
    CompanionSubtitleV2,
    CompanionAccentV2,
    CompanionBgTopV2,
    CompanionBgBottomV2,
    CompanionCardV2,
    CompanionButtonV2,
    CompanionButtonTextV2,
    Count
};

enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    AppBarTitle,
    CupertinoPicker,
    Count
};

// Opacity of the dark glass fill that its role holds.
inline constexpr double kGlassDarkAlpha = 0.52;

struct TextStyle {
    double size = 14;
    int weight = 400; // -1: inherited
    QColor color;

    // The style's font: family "MiSans", falling back to the system's CJK
    // sans-serif where it is not installed.
    QFont font() const;
};

// The primitive colours of one theme (ARGB constants).
struct ColorScheme {
    bool dark = false;
    QRgb primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background,
        onBackground;

    static const ColorScheme &light();
    static const ColorScheme &darkScheme();
};

// One complete theme: the scheme mapped onto every semantic role.
class AppTheme {
public:
    static AppTheme build(bool darkMode = false);
    // The theme a fraction `t` of the way from `a` to `b`: colours blend per
    // channel, sizes and weights are `b`'s. Drives the theme change animation.
    static AppTheme lerp(const AppTheme &a, const AppTheme &b, double t);

    bool isDark() const { return _dark; }
    QColor color(ColorRole role) const { return _colors[static_cast<size_t>(role)]; }
    const TextStyle &text(TextRole role) const { return _texts[static_cast<size_t>(role)]; }
    QFont font(TextRole role) const { return text(role).font(); }
    double dividerThickness() const { return 0.5; }
    // The blue swatch, shades 50, 100, 200 ... 900.
    static const std::array<QColor, 10> &blueSwatch();
    // A palette for the stock Qt widgets that carries the same roles.
    QPalette palette() const;

private:
    friend class ThemeBuilder;
    bool _dark = false;
    std::array<QColor, static_cast<size_t>(ColorRole::Count)> _colors {};
    std::array<TextStyle, static_cast<size_t>(TextRole::Count)> _texts {};
};

class ThemeBuilder {
public:
    // kind -1 is the dark theme, 0 the light one.
    static AppTheme getThemeData(int kind);

private:
    static AppTheme buildThemeData(const ColorScheme &scheme);
};

// Text colours shared by the themes and by screens.
class FontConfigs {
public:
    static QColor getTextColorMain(bool isDark);
    static QColor getTextColorSubtitle(bool isDark);
    static QColor getTextColorCaption(bool isDark);
    // 700 when the platform asks for bold text, none otherwise (the text
    // keeps its own weight).
    static std::optional<int> getFontWeightForSpan(bool platformBoldText);
};

class AppColors {
public:
    static QColor warning();
};

class Dimens {
public:
    static double getContentPaddingH();

private:
    static double _contentPaddingH;
};

// The font families every text style uses, in fallback order.
QStringList appFontFamilies();
