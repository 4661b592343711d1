#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <functional>
#include <memory>

class QWidget;
class DVSimpleDialogOption;

// The loading dialog of one server call: shown at once, closed by `close`
// only while it is still up (a tap outside closes it early and is noted,
// so the answer never closes another route in its place).
class LoadingNote {
public:
    explicit LoadingNote(QWidget *context);
    void close();

private:
    std::shared_ptr<bool> _open;
    QPointer<Navigator> _nav;
    QPointer<Route> _route;
};

// A row of a simple option dialog that closes the dialog, then runs.
DVSimpleDialogOption *manageOption(
    const QString &text, const QString &id, std::function<void()> run, bool danger = false);

// A task whose value nobody reads, for fireAndForget.
template<typename T> QCoro::Task<> ignoringValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}
