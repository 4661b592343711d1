/*
 * Holds compile-time layout constants, mostly whole pixels, which widgets and painting code share
 * so that their measurements agree.
 */
#pragma once

#include <QMargins>

// Sizes of the import and share pages, in one place.
namespace ImportStyles {
// QMargins runs left, top, right, bottom, so the 24 is the bottom.
inline constexpr QMargins kPagePadding { 12, 12, 12, 24 };
inline constexpr int kCardGap = 12;
inline constexpr double kCardRadius = 8;
inline constexpr int kNoteGap = 12;
inline constexpr int kTipIcon = 32;
inline constexpr int kTipGap = 12;
inline constexpr int kPlatformIcon = 24;
inline constexpr int kPlatformDividerIndent = 52;
// A fraction of a width, not pixels: 0.48 of 360 is 172.8.
inline constexpr double kTrailingWidthShare = 0.48;
inline constexpr int kRowHeight = 56;
// Height of the preview's spacer row.
inline constexpr int kBillListBottomSpace = 88;
inline constexpr int kHeaderRowHeight = 48;
inline constexpr int kGroupTitleHeight = 36;
inline constexpr int kRowPadding = 16;
inline constexpr int kPackRowGap = 10;
inline constexpr QMargins kPackListPadding { 10, 12, 10, 24 };
inline constexpr int kPackRowHeight = 84;
inline constexpr int kDeleteButtonWidth = 56;
inline constexpr int kDeleteButtonHeight = 28;
} // namespace ImportStyles
