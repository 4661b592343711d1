#pragma once

#include <QMargins>

// Sizes of the left navigation column and the small views beside it.
namespace LeftSideStyle {
inline constexpr int kItemHeight = 48;
inline constexpr int kIconSize = 24;
inline constexpr int kIconGap = 10;
inline constexpr QMargins kItemPadding { 24, 0, 12, 0 };
inline constexpr int kItemSpacing = 4;
inline constexpr double kFocusRadius = 4;
inline constexpr int kEmptyHeaderHeight = 120;
inline constexpr int kAvatarRadius = 24;
inline constexpr QMargins kHeaderPadding { 24, 24, 12, 20 };
inline constexpr int kHeaderLineGap = 6;
// Month chooser.
inline constexpr int kChooserRadius = 8;
inline constexpr QMargins kChooserPadding { 8, 4, 4, 4 };
inline constexpr int kChooserArrow = 20;
// Reimbursement card.
inline constexpr int kCardRadius = 8;
inline constexpr QMargins kCardPadding { 16, 12, 8, 12 };
inline constexpr int kCardArrow = 17;
inline constexpr int kCardGap = 12;
} // namespace LeftSideStyle
