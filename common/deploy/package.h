#pragma once

// Facts of the product both programs share: the app's package name (the
// server lists it among the packages it answers) and the currency a user
// keeps until they choose another.
namespace Package {
inline constexpr const char *kPackageName = "com.broviktech.dovane.vudido";
inline constexpr const char *kDefaultCurrency = "CNY";
} // namespace Package
