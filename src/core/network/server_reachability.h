#pragma once

#include "core/presenter/result.h"

#include <QString>

#include <optional>

// The address a request went to when nothing answered there at all (refused,
// unreachable, timed out), as opposed to a server that answered badly; none
// otherwise. Pages that need the server say it in place with this address.
// `code` is a reply's "ec": -1 (or none) for no usable reply.
std::optional<QString> unreachableServer(std::optional<int> code);
// The same for a presenter's failure; a cancelled or refused write is none.
std::optional<QString> unreachableServer(const Failure &failure);

template<typename T> std::optional<QString> unreachableServerOf(const Result<T> &r)
{
    if (r)
        return std::nullopt;
    return unreachableServer(r.failure());
}
