#pragma once

#include "ui/theme/app_theme.h"

#include <QMargins>

#include <optional>

// The kit's sizes and named styles, in one place: widgets take a style and
// read its colour roles from the active theme when they paint.

enum class DVButtonV2Type { primary, secondary, tonal, outline };
enum class DVButtonV2Size { h28, h30, h33, h40, h48 };

namespace KitStyles {
// Corner radii.
inline constexpr double kButtonRadius = 8; // h40 buttons, option rows, cards
inline constexpr double kLargeButtonRadius = 12; // the other button sizes, square white buttons
inline constexpr double kTonalRadius = 10;
inline constexpr double kSheetRadius = 12;
inline constexpr double kDialogRadius = 12;
inline constexpr double kLoadingRadius = 8;
inline constexpr double kSheetBodyRadius = 8;
inline constexpr double kToastRadius = 8;

// Paddings.
inline constexpr QMargins kButtonPadding { 12, 0, 12, 0 };
inline constexpr QMargins kTonalPadding { 16, 8, 16, 8 };
// Horizontal padding of white buttons: wide, bare text, with a leading icon.
inline constexpr int kWhitePaddingWide = 16;
inline constexpr int kWhitePaddingBare = 13;
inline constexpr int kWhitePaddingLeading = 11;
} // namespace KitStyles

// One button preset: shape, label style and colour roles.
struct ButtonPresetStyle {
    DVButtonV2Type type = DVButtonV2Type::primary;
    DVButtonV2Size size = DVButtonV2Size::h40;
    std::optional<double> radius;
    std::optional<QMargins> padding;
    std::optional<TextRole> label; // none: the button's own title-medium label
    std::optional<ColorRole> labelColor; // none: the label style's colour
    std::optional<int> labelWeight;
    std::optional<ColorRole> fill;
    double fillOpacity = 1;
    std::optional<ColorRole> foreground;
    std::optional<ColorRole> border;
};

enum class ButtonPreset {
    primary,
    primaryOutline,
    primaryGreat,
    secondaryTonal,
    secondaryWhite,
    secondaryWhiteDanger,
    secondaryWhitePrime,
    danger,
    dialog,
};

const ButtonPresetStyle &buttonPresetStyle(ButtonPreset preset);
