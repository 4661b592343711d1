/*
 * Fills the theme's text slots from the configured heading and body styles, each slot indexed by
 * its role's numeric value.
 */
#include "ui/v2/styles/typography_v2.h"

// With headingWeight 600, DisplayMedium becomes 17 at 600 while TitleLarge stays 17 at 700.
TextThemeV2 TypographyV2::asTextTheme() const
{
    TextThemeV2 t {};
    auto set = [&t](TextRole r, TextStyleV2 s) { t[static_cast<size_t>(r)] = std::move(s); };
    set(TextRole::DisplayLarge, h1());
    set(TextRole::DisplayMedium, h2());
    set(TextRole::DisplaySmall, h3());
    set(TextRole::HeadlineMedium, h4());
    set(TextRole::HeadlineSmall, h5());
    // The title slots are styles of their own that happen to match h2..h4.
    set(TextRole::TitleLarge, { 17, 700, _config.fontFamily });
    set(TextRole::TitleMedium, { 15, 700, _config.fontFamily });
    set(TextRole::TitleSmall, { 14, 700, _config.fontFamily });
    set(TextRole::BodyLarge, bodyLarge());
    set(TextRole::BodyMedium, bodyMedium());
    set(TextRole::BodySmall, bodySmall());
    return t;
}
