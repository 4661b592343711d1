#pragma once

#include "common/json/json.h"

#include <QString>

#include <optional>
#include <variant>

// "hasmore" of a reply's data object: set only when present, true for 1.
std::optional<bool> hasMoreOf(const std::optional<Json> &data);

// The outcome of one server call. Calls never throw: callers test `ec`
// (200 success, -1 no usable reply, else the server's code).
template<typename T> struct APIResult {
    std::optional<int> ec;
    std::optional<QString> em;
    std::optional<bool> hasMore;
    std::optional<Json> json; // the reply's "data" exactly as received
    std::optional<T> data; // what the parser built; none unless ec is 200
    // The owner's request scope aborted the call: nothing was reported, and
    // nobody is left to read the outcome (ec is -1).
    bool cancelled = false;

    APIResult() = default;
    APIResult(std::optional<T> value, std::optional<int> code, std::optional<QString> message = std::nullopt,
        std::optional<Json> raw = std::nullopt)
        : ec(code)
        , em(std::move(message))
        , hasMore(hasMoreOf(raw))
        , json(std::move(raw))
        , data(std::move(value))
    {
    }

    bool isSuccess() const { return ec == 200; }
    static APIResult localFailure() { return APIResult(std::nullopt, -1); }
    static APIResult cancelledCall()
    {
        APIResult r = localFailure();
        r.cancelled = true;
        return r;
    }
};

// The value of operations that need none.
using EmptyValue = std::monostate;
