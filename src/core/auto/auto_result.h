#pragma once

#include <QString>

#include <optional>

// The outcome of one automation request: the channel replies with
// {"result", "message"}.
struct AutoResult {
    bool result = false;
    std::optional<QString> message;
    bool operator==(const AutoResult &) const = default;
};
