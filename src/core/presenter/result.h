#pragma once

#include "core/network/api/api_result.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a presenter's operation did not give its value.
struct Failure {
    enum class Kind {
        Table, // the local database failed (already logged)
        Server, // the server answered with a code other than 200
        Network, // no usable reply (already shown to the user)
        Cancelled, // the owner went away first: show nothing
    };
    Kind kind = Kind::Table;
    std::optional<int> code; // the server's code; -1 without a usable reply
    QString message; // the server's message, or the table error's text

    bool cancelled() const { return kind == Kind::Cancelled; }
};

// What presenters give screens: the value, or the failure as a value. Screens
// test it; nothing of a table or server failure reaches them as an exception.
template<typename T = std::monostate> class Result {
public:
    Result(T value)
        : _state(std::move(value))
    {
    }
    Result(Failure failure)
        : _state(std::move(failure))
    {
    }

    bool ok() const { return std::holds_alternative<T>(_state); }
    explicit operator bool() const { return ok(); }
    bool cancelled() const { return !ok() && failure().cancelled(); }

    const T &value() const & { return std::get<T>(_state); }
    T &value() & { return std::get<T>(_state); }
    T value() && { return std::get<T>(std::move(_state)); }
    const Failure &failure() const { return std::get<Failure>(_state); }

private:
    std::variant<T, Failure> _state;
};

// In a coroutine returning Task<Done>, write `co_return Done(std::monostate {})`:
// a bare std::monostate would be taken by QCoro's own result variant as "no
// value yet", and awaiting the task would throw.
using Done = Result<>;

// A server call's outcome as a presenter result. A success without parsed
// data gives the type's empty value.
template<typename T> Result<T> resultOf(APIResult<T> r)
{
    if (r.cancelled)
        return Failure { Failure::Kind::Cancelled, r.ec, QString() };
    if (r.isSuccess())
        return r.data ? std::move(*r.data) : T {};
    const bool network = !r.ec || *r.ec == -1;
    return Failure { network ? Failure::Kind::Network : Failure::Kind::Server, r.ec.value_or(-1),
        r.em.value_or(QString()) };
}
