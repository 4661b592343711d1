#include "ui/v2/styles/kit_styles.h"

namespace {
using T = DVButtonV2Type;
using Z = DVButtonV2Size;
using R = ColorRole;
} // namespace

const ButtonPresetStyle &buttonPresetStyle(ButtonPreset preset)
{
    static const ButtonPresetStyle primary = [] {
        ButtonPresetStyle s;
        s.type = T::primary;
        s.size = Z::h40;
        s.radius = KitStyles::kButtonRadius;
        return s;
    }();
    static const ButtonPresetStyle outline = [] {
        ButtonPresetStyle s;
        s.type = T::outline;
        s.size = Z::h40;
        s.radius = KitStyles::kButtonRadius;
        s.label = TextRole::TitleMedium;
        s.labelColor = R::Secondary;
        s.fill = R::Card;
        s.foreground = R::Secondary;
        s.border = R::Secondary;
        return s;
    }();
    static const ButtonPresetStyle great = [] {
        ButtonPresetStyle s;
        s.type = T::primary;
        s.size = Z::h48;
        s.radius = KitStyles::kLargeButtonRadius;
        s.label = TextRole::TitleLarge;
        s.labelColor = R::OnAccentV2;
        s.foreground = R::OnSecondary;
        return s;
    }();
    static const ButtonPresetStyle tonal = [] {
        ButtonPresetStyle s;
        s.type = T::tonal;
        s.size = Z::h30;
        s.radius = KitStyles::kTonalRadius;
        s.padding = KitStyles::kTonalPadding;
        s.label = TextRole::BodyMedium;
        s.labelColor = R::AccentV2;
        s.labelWeight = 700;
        s.fill = R::AccentV2;
        s.fillOpacity = 0.08;
        s.foreground = R::Secondary;
        return s;
    }();
    // White buttons take their size and shape from the caller.
    static const ButtonPresetStyle white = [] {
        ButtonPresetStyle s;
        s.type = T::secondary;
        s.size = Z::h30;
        s.label = TextRole::BodyMedium;
        s.fill = R::RaisedCardV2;
        return s;
    }();
    static const ButtonPresetStyle whiteDanger = [] {
        ButtonPresetStyle s;
        s.type = T::secondary;
        s.size = Z::h30;
        s.label = TextRole::BodyMedium;
        s.labelColor = R::DangerTextV2;
        s.fill = R::DangerSoftBgV2;
        s.foreground = R::DangerTextV2;
        return s;
    }();
    static const ButtonPresetStyle whitePrime = [] {
        ButtonPresetStyle s;
        s.type = T::secondary;
        s.size = Z::h30;
        s.label = TextRole::BodyMedium;
        s.labelColor = R::OnAccentV2;
        s.fill = R::Secondary;
        return s;
    }();
    static const ButtonPresetStyle danger = [] {
        ButtonPresetStyle s;
        s.type = T::primary;
        s.size = Z::h40;
        s.radius = KitStyles::kButtonRadius;
        s.label = TextRole::TitleMedium;
        s.labelColor = R::OnAccentV2;
        s.fill = R::Error;
        s.foreground = R::OnError;
        return s;
    }();
    static const ButtonPresetStyle dialog = [] {
        ButtonPresetStyle s;
        s.type = T::primary;
        s.size = Z::h40;
        s.radius = KitStyles::kButtonRadius;
        s.label = TextRole::TitleMedium;
        s.labelColor = R::OnAccentV2;
        s.fill = R::Secondary;
        s.foreground = R::OnSecondary;
        return s;
    }();
    switch (preset) {
    case ButtonPreset::primary:
        return primary;
    case ButtonPreset::primaryOutline:
        return outline;
    case ButtonPreset::primaryGreat:
        return great;
    case ButtonPreset::secondaryTonal:
        return tonal;
    case ButtonPreset::secondaryWhite:
        return white;
    case ButtonPreset::secondaryWhiteDanger:
        return whiteDanger;
    case ButtonPreset::secondaryWhitePrime:
        return whitePrime;
    case ButtonPreset::danger:
        return danger;
    case ButtonPreset::dialog:
        return dialog;
    }
    return primary;
}
