#pragma once

#include <QObject>

#include <utility>

// Who a request is for. One the user started reports a network failure with
// a toast; background work (synchronisation, configuration, list refreshes,
// upload tokens) says nothing when the network is down: the user did not ask,
// and the views that care show the offline state their own way.
enum class RequestOrigin { User, Background };

// While one is alive, the requests being posted are background work. Like the
// request scope it is read only while a request is being posted, which is
// before the operation's first suspension:
//     co_await BackgroundRequests::run([&] { return SyncApi().pull(...); });
class BackgroundRequests {
public:
    BackgroundRequests();
    ~BackgroundRequests();
    BackgroundRequests(const BackgroundRequests &) = delete;
    BackgroundRequests &operator=(const BackgroundRequests &) = delete;

    // Calls `start` (which returns the task of one or more requests) as
    // background work, and gives its task back.
    template<typename F> static auto run(F &&start)
    {
        const BackgroundRequests use;
        return std::forward<F>(start)();
    }

    static bool active();
};

// While one is alive, the requests being posted are writes of the user's whose
// page says in place that no server answers (naming the address), so that case
// raises no toast over the page. A server's own message still shows. Read like
// BackgroundRequests, only while a request is being posted:
//     auto call = UnreachableSaidInPage::run([&] { return presenter->submit(...); });
class UnreachableSaidInPage {
public:
    UnreachableSaidInPage();
    ~UnreachableSaidInPage();
    UnreachableSaidInPage(const UnreachableSaidInPage &) = delete;
    UnreachableSaidInPage &operator=(const UnreachableSaidInPage &) = delete;

    template<typename F> static auto run(F &&start)
    {
        const UnreachableSaidInPage use;
        return std::forward<F>(start)();
    }

    static bool active();
};

// Whether the last exchange with the server failed for want of a network:
// set by a connection failure or a time-out, cleared by any reply. The views
// that stand for background work (the sync entry) show it.
class NetworkStatus : public QObject {
    Q_OBJECT
public:
    static NetworkStatus &instance();

    bool offline() const { return _offline; }
    void setOffline(bool offline);

signals:
    void changed(bool offline);

private:
    NetworkStatus() = default;
    bool _offline = false;
};
