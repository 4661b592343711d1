#pragma once

#include "core/network/request_origin.h"
#include "core/network/server_reachability.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;

// A page's one message that no server answers at the address tried. The
// sign-in and registration pages offer the server location choice with it;
// a write that must reach the server first (a new category, a budget, the
// base currency, a new account) says that it needs the server. Hidden until
// a request finds no server; shown again it stays one message, in the page,
// never a toast over the page's own buttons.
class ServerUnreachableNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { SignIn, Write };

    explicit ServerUnreachableNotice(QWidget *parent = nullptr, Kind kind = Kind::SignIn);

    // Shows the message for `host`, or hides it for none.
    void showFor(const std::optional<QString> &host);
    // After a write: the address when nothing answered, else hidden.
    template<typename T> void showAfter(const Result<T> &r) { showFor(unreachableServerOf(r)); }
    QString text() const;

    // Posts the write `start` returns with no toast for a server that does
    // not answer: the notice says it instead.
    template<typename F> static auto post(F &&start)
    {
        return UnreachableSaidInPage::run(std::forward<F>(start));
    }

private:
    Kind _kind;
    QLabel *_text = nullptr;
};
