#pragma once

#include "core/network/request_origin.h"
#include "core/network/request_scope.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <type_traits>

namespace presenter_detail {
template<typename T> using ValueOf = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

void logTableFailure(const QString &what);

template<typename T> QCoro::Task<Result<T>> awaitServer(QCoro::Task<APIResult<T>> call)
{
    co_return resultOf(co_await std::move(call));
}
} // namespace presenter_detail

// A table operation as a result: a database error (or a row that cannot be
// read) is logged and becomes a table failure; the transaction guard has
// already rolled its writes back.
template<typename T> QCoro::Task<Result<presenter_detail::ValueOf<T>>> tableResult(QCoro::Task<T> task)
{
    // The failure leaves the handler as a value: the result is built after it.
    QString error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return Result<std::monostate>(std::monostate {});
        } else {
            co_return Result<T>(co_await std::move(task));
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    presenter_detail::logTableFailure(error);
    co_return Failure { Failure::Kind::Table, std::nullopt, error };
}

// A write's answer to the screen that asked for it. The write runs on in
// WriteService whether or not its presenter lives; a presenter that went
// away answers "cancelled", so its screen shows nothing.
template<typename T> QCoro::Task<Result<T>> writeAnswer(QPointer<QObject> owner, QCoro::Task<Result<T>> write)
{
    Result<T> r = co_await std::move(write);
    if (!owner)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return r;
}

// The same when the screen needs to know only that it was done.
template<typename T> QCoro::Task<Done> writeDone(QPointer<QObject> owner, QCoro::Task<Result<T>> write)
{
    Result<T> r = co_await std::move(write);
    if (!owner)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!r)
        co_return r.failure();
    co_return Done(std::monostate {});
}

// The logic a screen binds to. It owns the requests it starts: they are
// aborted when it is destroyed, report nothing, and come back as cancelled
// results. Subclasses return results for table and server failures, so a
// screen never needs `try`; after each co_await they check a QPointer to
// themselves before touching members.
class Presenter : public QObject {
public:
    explicit Presenter(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

protected:
    // Starts `start` (returning the task of one server operation) in this
    // presenter's request scope and gives its outcome as a result.
    template<typename F> auto serverResult(F &&start)
    {
        return presenter_detail::awaitServer(_requests.run(std::forward<F>(start)));
    }

    // The same for a load the user did not ask for (a list refresh): its
    // network failure says nothing.
    template<typename F> auto backgroundResult(F &&start)
    {
        const BackgroundRequests background;
        return serverResult(std::forward<F>(start));
    }

    RequestScope &requests() { return _requests; }

private:
    RequestScope _requests;
};
