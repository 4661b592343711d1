#pragma once

#include <QString>
#include <functional>

// The user's base currency code. The per-user settings own it; records only
// ask. Until a provider is installed the setting's default, "CNY", applies.
QString baseCurrencyCode();
void setBaseCurrencyProvider(std::function<QString()> provider);
