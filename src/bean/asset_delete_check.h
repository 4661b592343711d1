#pragma once

#include "common/json/json.h"

// The server's answer before an account is deleted: what still uses it.
class AssetDeleteCheck {
public:
    int installcount = 0;
    int repeatcount = 0;

    static AssetDeleteCheck fromJson(const Json &map);
};
