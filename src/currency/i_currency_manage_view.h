#pragma once

#include "bean/currency.h"

#include <optional>
#include <vector>

// What the currency-list presenter tells the screen showing it.
class ICurrencyManageView {
public:
    virtual ~ICurrencyManageView() = default;
    // `list` is none when nothing new came; `finished` when no further list follows.
    virtual void onGetCurrencyList(std::optional<std::vector<Currency>> list, bool finished) = 0;
    virtual void onSearch(std::vector<Currency> list) = 0;
};
