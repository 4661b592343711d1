#pragma once

#include <QMargins>

// Sizes of the home page shell.
namespace HomePageStyle {
inline constexpr int kTokenRefreshWidth = 420;
inline constexpr QMargins kTokenRefreshPadding { 24, 24, 24, 24 };
inline constexpr int kTokenRefreshGap = 16;
} // namespace HomePageStyle
