#pragma once

#include "ui/theme/app_theme.h"

#include <QString>

#include <array>
#include <optional>

struct TypographyV2Config {
    QString fontFamily = QStringLiteral("MiSans");
    int headingWeight = 700;
    int bodyWeight = 400;
};

// A style of the second-generation design: size, weight and family only.
// Colour, line height and spacing come from the theme or the component.
struct TextStyleV2 {
    double size = 14;
    int weight = 400;
    QString fontFamily;
    bool operator==(const TextStyleV2 &) const = default;
};

// One slot per theme text role; unset slots keep the theme's own styles.
using TextThemeV2 = std::array<std::optional<TextStyleV2>, static_cast<size_t>(TextRole::Count)>;

class TypographyV2 {
public:
    explicit TypographyV2(TypographyV2Config config = {})
        : _config(std::move(config))
    {
    }

    const TypographyV2Config &config() const { return _config; }

    TextStyleV2 h1() const { return heading(22); }
    TextStyleV2 h2() const { return heading(17); }
    TextStyleV2 h3() const { return heading(15); }
    TextStyleV2 h4() const { return heading(14); }
    TextStyleV2 h5() const { return heading(13); }
    TextStyleV2 bodyLarge() const { return body(16); }
    TextStyleV2 bodyMedium() const { return body(15); }
    TextStyleV2 bodySmall() const { return body(13); }

    // The eleven display, headline, title and body slots; headline large and
    // the label slots stay unset.
    TextThemeV2 asTextTheme() const;

private:
    TextStyleV2 heading(double size) const { return { size, _config.headingWeight, _config.fontFamily }; }
    TextStyleV2 body(double size) const { return { size, _config.bodyWeight, _config.fontFamily }; }

    TypographyV2Config _config;
};
