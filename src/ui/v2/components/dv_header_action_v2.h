#pragma once

#include "ui/base/dv_tappable.h"

// The views that may stand in the action slot of a sheet header: buttons,
// switches and the loading action.
class DVHeaderActionV2 : public DVTappable {
public:
    using DVTappable::DVTappable;
};
