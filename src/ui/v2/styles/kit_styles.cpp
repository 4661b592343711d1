#include "ui/v2/styles/kit_styles.h"

#include <iterator>

namespace kit_styles_detail {
using T = DVButtonV2Type;
using Z = DVButtonV2Size;
using R = ColorRole;
using L = TextRole;
constexpr double kBtn = KitStyles::kButtonRadius;
constexpr double kLarge = KitStyles::kLargeButtonRadius;
constexpr double kTonal = KitStyles::kTonalRadius;
constexpr QMargins kTonalPad = KitStyles::kTonalPadding;
constexpr std::nullopt_t no = std::nullopt;
} // namespace kit_styles_detail

const ButtonPresetStyle &buttonPresetStyle(ButtonPreset preset)
{
    using namespace kit_styles_detail;
    // One row per preset, in the order of ButtonPreset. The columns: type,
    // size, radius, padding, label, label colour, label weight, fill, fill
    // opacity, foreground, border.
    static const ButtonPresetStyle presets[] = {
        // primary
        { T::primary, Z::h40, kBtn, no, no, no, no, no, 1, no, no },
        // primaryOutline
        { T::outline, Z::h40, kBtn, no, L::TitleMedium, R::Secondary, no, R::Card, 1, R::Secondary,
            R::Secondary },
        // primaryGreat
        { T::primary, Z::h48, kLarge, no, L::TitleLarge, R::OnAccentV2, no, no, 1, R::OnSecondary, no },
        // secondaryTonal
        { T::tonal, Z::h30, kTonal, kTonalPad, L::BodyMedium, R::AccentV2, 700, R::AccentV2, 0.08,
            R::Secondary, no },
        // The white buttons take their size and shape from the caller.
        // secondaryWhite
        { T::secondary, Z::h30, no, no, L::BodyMedium, no, no, R::RaisedCardV2, 1, no, no },
        // secondaryWhiteDanger
        { T::secondary, Z::h30, no, no, L::BodyMedium, R::DangerTextV2, no, R::DangerSoftBgV2, 1,
            R::DangerTextV2, no },
        // secondaryWhitePrime
        { T::secondary, Z::h30, no, no, L::BodyMedium, R::OnAccentV2, no, R::Secondary, 1, no, no },
        // danger
        { T::primary, Z::h40, kBtn, no, L::TitleMedium, R::OnAccentV2, no, R::Error, 1, R::OnError, no },
        // dialog
        { T::primary, Z::h40, kBtn, no, L::TitleMedium, R::OnAccentV2, no, R::Secondary, 1, R::OnSecondary,
            no },
    };
    static_assert(std::size(presets) == int(ButtonPreset::dialog) + 1);
    return presets[int(preset)];
}
