#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class Route;
class QWidget;

// Asks before a user's close (Esc, the app bar's "<", a tap outside)
// throws away what was entered on an editor page. What the page shows in
// its fields and value labels is compared with how it stood when it opened
// (or when `markClean` was last called, after a load filled it in): the
// same, and the page closes at once; changed, and a question comes first.
class DiscardGuard : public QObject {
public:
    // Guards `page` in `route` and returns the route.
    static Route *install(Route *route, QWidget *page);
    // For a page built inside a sheet or dialog whose route is made
    // elsewhere: guards the route it is shown in, once it is in one.
    static void installInItsRoute(QWidget *page);
    // The guard of a page, or none.
    static DiscardGuard *of(const QWidget *page);

    // What the page shows now is its unchanged state.
    void markClean();
    bool holdsChanges() const;
    // Whether the unchanged state has been taken (just after the page first shows).
    bool watching() const { return _cleanTaken; }

private:
    explicit DiscardGuard(QWidget *page);
    bool eventFilter(QObject *watched, QEvent *event) override;
    QStringList snapshot() const;
    bool willPop();
    void ask();

    QPointer<QWidget> _page;
    QStringList _clean;
    bool _cleanTaken = false;
    bool _asking = false;
    bool _discarding = false;
};
