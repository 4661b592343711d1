#pragma once

#include "ui/navigator/route.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// Told about every change of a navigator's stack, in the order it happens.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(Route *route, Route *previous) { (void)route, (void)previous; }
    virtual void didPop(Route *route, Route *previous) { (void)route, (void)previous; }
    virtual void didRemove(Route *route, Route *previous) { (void)route, (void)previous; }
};

// One stack of named routes inside the main window: pages, bottom sheets,
// dialogs and loading overlays alike. The bottom route (the home page) is
// never popped.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Takes the route, shows it on top and tells the observers.
    Route *push(Route *route);
    Route *pushPage(QWidget *page, const QString &name = {});
    // Pushes and waits until the route closes; the value it was popped with,
    // or none.
    QCoro::Task<QVariant> pushForResult(Route *route);

    // Pops the top route with `result`; false when only the root is left.
    bool pop(const QVariant &result = {});
    // A user-initiated pop: also asks the top route's willPop.
    bool maybePop(const QVariant &result = {});
    bool canPop() const { return _routes.size() > 1; }
    // Pops until `keep` is true for the top route (the root always stays).
    void popUntil(const std::function<bool(Route *)> &keep);
    void popUntilNamed(const QString &name);
    // Takes a route out of the stack wherever it is (its result is none).
    void removeRoute(Route *route);

    Route *top() const { return _routes.isEmpty() ? nullptr : _routes.last(); }
    const QList<Route *> &routes() const { return _routes; }
    int depth() const { return _routes.size(); }
    bool contains(const QString &name) const;

    void addObserver(NavigatorObserver *observer);
    void removeObserver(NavigatorObserver *observer);

    // The navigator a widget sits in, or none.
    static Navigator *of(const QWidget *widget);
    // The main window's navigator (the application's navigator key).
    static Navigator *main();
    static void setMain(Navigator *navigator);

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popRoute(Route *route, const QVariant &result, bool asPop);
    void finishClose(Route *route);
    void updateVisibility();
    void focusTop();
    void followLanguage();

    QList<Route *> _routes;
    QList<NavigatorObserver *> _observers;
};

// Page navigation used by every screen.
Route *gotoPage(QWidget *from, QWidget *page);
Route *gotoPageWithRouteName(QWidget *from, QWidget *page, const QString &name);
Route *gotoPageRoute(QWidget *page, const QString &name = {});
QCoro::Task<QVariant> gotoPageWithResult(QWidget *from, QWidget *page, QString name = {});
