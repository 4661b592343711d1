#pragma once

#include "common/json/json.h"

// Base of every storable record: one map for the server, one for the local
// row. Rows use the server's keys, so one reader serves both.
class IBean {
public:
    virtual ~IBean() = default;
    virtual Json toJson() const = 0;
    virtual Json toDbJson() const { return toJson(); }
};
