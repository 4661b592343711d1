#pragma once

#include "ui/base/ui_base.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_palette.h"

#include <QMargins>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

// The look of the first-generation form rows, list tiles, labels and small
// buttons, in one place: every screen built from them inherits these sizes.
namespace OptionRowStyles {
// The theme's list-tile content padding on each side.
inline constexpr int kSidePadding = 12;
inline constexpr QMargins kOptionItemPadding { 16, 12, 16, 12 };
inline constexpr int kTitleGap = 8;
inline constexpr int kGroupTopMargin = 12;
inline constexpr int kGroupVerticalPadding = 8;
inline constexpr double kGroupCorner = 8;
inline constexpr int kProcessButtonMinHeight = 42;
inline constexpr int kSpinnerBox = 20;
inline constexpr int kIconGap = 4;
inline constexpr int kClearIconSize = 20;
inline constexpr int kListTileGap = 12;
inline constexpr int kListTilePaddingSwitch = 8;
inline constexpr int kListTilePaddingSubtitle = 8;
inline constexpr int kListTilePaddingPlain = 12;
inline constexpr int kLongTrailingPadding = 16;
inline constexpr int kLongTrailingPaddingSubtitle = 12;
inline constexpr double kBottomBorder = 0.5;
inline constexpr double kButtonCommonRadius = 8;
inline constexpr QMargins kRaisedButtonPadding { 16, 0, 16, 0 };
inline constexpr int kRaisedButtonMinHeight = 36;
inline constexpr int kRaisedButtonMinWidth = 64;
inline constexpr int kSmallButtonMinWidth = 56;
inline constexpr int kSmallButtonMinHeight = 28;
inline constexpr double kRaisedButtonRadius = 4;
inline constexpr double kTintOpacity = 0.15;
} // namespace OptionRowStyles

// The background of a row: a colour role (the card by default), corners and
// an optional bottom border in the divider colour.
struct RowDecoration {
    ColorRole color = ColorRole::Card;
    std::optional<QColor> customColor;
    CornerRadii radii;
    double bottomBorder = 0; // width, 0 for none

    static RowDecoration optionItemDefault() { return { ColorRole::Card, std::nullopt, {}, 0.5 }; }
};
void paintRowDecoration(QPainter &p, const QRectF &rect, const RowDecoration &d, const AppTheme &theme);

// A raised button's label: the icon (when there is one) and the text, side
// by side in the middle of `rect`.
void paintRaisedButtonLabel(QPainter &p, const QRect &rect, const QIcon &icon, int iconSize,
    const QString &text, const QFont &font, const QColor &color);

// A label in the style's size and weight whose colour is read from the
// active theme again on every theme change.
class QLabel;
QLabel *themedLabel(const QString &text, const TextStyle &style, ThemeColor color, QWidget *parent = nullptr);
// The theme's text style of a role with a few fields replaced.
TextStyle textStyleOf(
    TextRole role, std::optional<double> size = std::nullopt, std::optional<int> weight = std::nullopt);
