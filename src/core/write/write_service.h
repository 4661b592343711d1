#pragma once

#include "core/network/request_scope.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>

#include <type_traits>
#include <utility>

namespace write_detail {
template<typename> struct TaskValue;
template<typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
template<typename> struct ReplyValue;
template<typename T> struct ReplyValue<APIResult<T>> {
    using type = T;
};
} // namespace write_detail

// Writes that outlive the page that asked for them. A page's presenter owns
// a request scope that dies with the page: right for reads, wrong for a save
// the server may already have accepted. A write goes through here instead:
//
//   1. `send` posts the server call in the service's own scope, which no
//      page owns, so closing the page aborts nothing;
//   2. once the server accepted, `stored` runs the local write whether or
//      not the page is still there. A local write changes only the fields it
//      means to, inside one database body that reads the current row
//      (`changeRecord` in database/base_dao.h); it never writes back a record
//      the page has held since it opened. When it fails the service logs it,
//      tells the user the device is behind and forces a sync, and the caller
//      gets a table failure, never a success;
//   3. the events go out after the local write, from the write's own code.
//
// Only then does the presenter check `QPointer self` and update its view.
// `submit` is the usual shape of the three; writes of another order (local
// first, server after, revert on refusal) use `send` and `stored` directly
// in a free coroutine that does not touch the presenter.
class WriteService {
public:
    // The server call of a write, outside every page's scope. `start` returns
    // the task of one server operation (QCoro::Task<APIResult<T>>).
    template<typename F> static auto send(F &&start)
    {
        return presenter_detail::awaitServer(scope().run(std::forward<F>(start)));
    }

    // The local write after the server accepted. A database error is a
    // failure that says so and forces a sync.
    template<typename T>
    static QCoro::Task<Result<presenter_detail::ValueOf<T>>> stored(const char *what, QCoro::Task<T> write)
    {
        auto attempt = tableResult(std::move(write));
        Result<presenter_detail::ValueOf<T>> r = co_await std::move(attempt);
        if (!r)
            notStored(what);
        co_return r;
    }

    // The same for a write that answers whether it wrote: false fails too.
    static QCoro::Task<Result<bool>> storedIfTrue(const char *what, QCoro::Task<bool> write);

    // Server call, then the local write of its value, then
    // `announce(accepted, written)`: the server's value and what the write
    // gave. `store` takes the server's value and returns the write's task; a
    // Task<bool> answers whether it wrote, and false is a failure.
    // The result is the server's value once it is stored, or the failure.
    template<typename Send, typename Store, typename Announce>
    static auto submit(const char *what, Send send, Store store, Announce announce)
    {
        using Reply = typename write_detail::TaskValue<std::invoke_result_t<Send>>::type;
        using Value = typename write_detail::ReplyValue<Reply>::type;
        using Written = typename write_detail::TaskValue<std::invoke_result_t<Store, Value>>::type;
        return submitImpl<Value, Written>(what, std::move(send), std::move(store), std::move(announce));
    }

    // Local write failures after a server success since start (tests and
    // diagnostics).
    static int notStoredCount();

private:
    template<typename Value, typename Written, typename Send, typename Store, typename Announce>
    static QCoro::Task<Result<Value>> submitImpl(const char *what, Send send, Store store, Announce announce)
    {
        auto call = WriteService::send(std::move(send));
        Result<Value> accepted = co_await std::move(call);
        if (!accepted)
            co_return accepted.failure();
        Result<presenter_detail::ValueOf<Written>> done = Failure {};
        if constexpr (std::is_same_v<Written, bool>) {
            auto write = storedIfTrue(what, store(accepted.value()));
            done = co_await std::move(write);
        } else {
            auto write = stored(what, store(accepted.value()));
            done = co_await std::move(write);
        }
        if (!done)
            co_return done.failure();
        announce(accepted.value(), done.value());
        co_return std::move(accepted);
    }

    static RequestScope &scope();
    // Logs, tells the user and forces a sync.
    static void notStored(const char *what);
};
