#pragma once

#include "core/network/request_origin.h"
#include "core/network/server_reachability.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;

// A page's one message that no server answers at the address tried. The
// sign-in and registration pages offer the server location choice with it;
// a write that must reach the server first (a new category, a budget, the
// base currency, a new account) says that it needs the server; a load the
// page cannot do without the server (Kind::Read) says why it failed and
// offers to try again. Hidden until a request fails; shown again it stays
// one message, in the page, never a toast over the page's own buttons.
class ServerUnreachableNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { SignIn, Write, Read };

    explicit ServerUnreachableNotice(QWidget *parent = nullptr, Kind kind = Kind::SignIn);

    // Shows the message for `host`, or hides it for none.
    void showFor(const std::optional<QString> &host);
    // After a write: the address when nothing answered, else hidden.
    template<typename T> void showAfter(const Result<T> &r) { showFor(unreachableServerOf(r)); }
    QString text() const;

    // Read: what "Try again" runs (the page's load).
    void setRetry(std::function<void()> retry) { _retry = std::move(retry); }
    // Read: after a failed load, the address when nothing answered there,
    // else that the request failed; shown with "Try again".
    void showLoadFailed(const std::optional<QString> &host);
    // Read: a failure another service reported in its own words.
    void showLoadFailedWith(const QString &message);
    // Read: the same for a load's result; hidden for a success.
    template<typename T> void showAfterLoad(const Result<T> &r)
    {
        if (r)
            hide();
        else
            showLoadFailed(unreachableServerOf(r));
    }

    // Posts the write `start` returns with no toast for a server that does
    // not answer: the notice says it instead.
    template<typename F> static auto post(F &&start)
    {
        return UnreachableSaidInPage::run(std::forward<F>(start));
    }

private:
    Kind _kind;
    QLabel *_text = nullptr;
    std::function<void()> _retry;
};
