#pragma once

#include <QList>
#include <QPointer>

#include <memory>
#include <utility>

class QNetworkReply;

// The requests of one owner (a page or a presenter). Destroying the scope
// aborts every reply still open; an aborted reply reports nothing: no toast,
// no error callback, and its caller resumes only on a later turn of the event
// loop, after the owner is gone, with a cancelled result.
//
// A request joins the scope that is current while it is posted:
//     auto result = co_await _requests.run([=] { return BookAPI().list(uid); });
// Operations post their one request before their first suspension, which is
// the moment the request layer looks for the scope.
class RequestScope {
public:
    RequestScope();
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    // Calls `start` (which returns the task of one or more requests) with this
    // scope current, and gives its task back.
    template<typename F> auto run(F &&start)
    {
        const Current use(_state);
        return std::forward<F>(start)();
    }

    // The request layer's side: what a request holds on to while it runs.
    struct State {
        QList<QPointer<QNetworkReply>> replies;
        bool closed = false; // its owner is gone
        // A reply posted after the owner went (it waited to be sent) is
        // aborted at once, as the owner would have aborted it.
        void track(QNetworkReply *reply);
    };
    // The scope in force while a request is being posted, if any.
    static std::shared_ptr<State> current();
    // True when `reply` ended because its scope aborted it.
    static bool abortedByScope(const QNetworkReply *reply);

private:
    class Current {
    public:
        explicit Current(std::shared_ptr<State> state);
        ~Current();

    private:
        std::shared_ptr<State> _previous;
    };
    std::shared_ptr<State> _state;
};
