#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <optional>

// One row of the local key-value cache; the key is the primary key.
class KeyValue : public IBean {
public:
    std::optional<QString> key;
    std::optional<QString> value;

    // None for a missing map or one without "key".
    static std::optional<KeyValue> fromJson(const Json &map);
    Json toJson() const override;
};
