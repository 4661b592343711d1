#include "ui/navigator/navigator.h"

#include "core/l10n/language_provider.h"
#include "ui/base/animations.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace {
QPointer<Navigator> mainNavigator;

int transitionMs(RouteKind kind)
{
    switch (kind) {
    case RouteKind::Page:
        return 300;
    case RouteKind::Sheet:
        return 250;
    case RouteKind::Dialog:
    case RouteKind::Loading:
        return 150;
    }
    return 200;
}
} // namespace

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    qApp->installEventFilter(this);
    // After the event that chose the language, as the page that chose it
    // may still be on the stack of calls.
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, &Navigator::followLanguage,
        Qt::QueuedConnection);
}

void Navigator::followLanguage()
{
    // Every open page the route table can build again is built again in the
    // new language, as it is opened; pages that follow by themselves, pages
    // holding the user's typing and loading overlays (which act when built)
    // stay.
    Route *oldTop = top();
    bool topRebuilt = false;
    const QList<Route *> routes = _routes;
    for (Route *r : routes) {
        if (r->kind() == RouteKind::Loading || r->isClosed() || !r->canRebuild())
            continue;
        if (followsLanguageItself(r->content()) || holdsUserInput(r->content()))
            continue;
        if (r->rebuildContent() && r == oldTop)
            topRebuilt = true;
    }
    if (topRebuilt)
        focusTop();
}

Navigator::~Navigator()
{
    qApp->removeEventFilter(this);
    // Routes die as children; each one's destructor completes its result.
}

Route *Navigator::push(Route *route)
{
    Route *previous = top();
    if (previous) {
        QWidget *f = QApplication::focusWidget();
        previous->_focusWhenCovered = f && previous->isAncestorOf(f) ? f : nullptr;
    }
    route->_navigator = this;
    route->setParent(this);
    route->setGeometry(rect());
    route->setProgress(0);
    route->show();
    route->raise();
    _routes.append(route);
    for (auto *o : _observers)
        o->didPush(route, previous);
    QPointer<Route> guard = route;
    QPointer<Navigator> self = this;
    Animations::run(
        route, 0, 1, previous ? transitionMs(route->kind()) : 0, QEasingCurve::OutCubic,
        [guard](double v) {
            if (guard)
                guard->setProgress(v);
        },
        [self]() {
            if (self)
                self->updateVisibility();
        });
    focusTop();
    emit stackChanged();
    return route;
}

Route *Navigator::pushPage(QWidget *page, const QString &name)
{
    return push(new Route(RouteKind::Page, name, page));
}

QCoro::Task<QVariant> Navigator::pushForResult(Route *route)
{
    RouteResult result = route->result();
    push(route);
    co_return co_await result;
}

bool Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    popRoute(top(), result, true);
    return true;
}

bool Navigator::maybePop(const QVariant &result)
{
    if (!canPop())
        return false;
    // A route that refuses still counts as handled: nothing else should act.
    if (!top()->willPop())
        return true;
    popRoute(top(), result, true);
    return true;
}

void Navigator::popUntil(const std::function<bool(Route *)> &keep)
{
    while (canPop() && !keep(top()))
        popRoute(top(), QVariant(), true);
}

void Navigator::popUntilNamed(const QString &name)
{
    popUntil([&name](Route *r) { return r->name() == name; });
}

void Navigator::removeRoute(Route *route)
{
    if (!route || route == _routes.value(0))
        return;
    popRoute(route, QVariant(), route == top());
}

bool Navigator::contains(const QString &name) const
{
    return std::any_of(_routes.begin(), _routes.end(), [&name](Route *r) { return r->name() == name; });
}

void Navigator::popRoute(Route *route, const QVariant &result, bool asPop)
{
    const int idx = _routes.indexOf(route);
    if (idx < 0)
        return;
    _routes.removeAt(idx);
    // While it slides away a click goes to what lies beneath it.
    route->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    Route *previous = idx > 0 ? _routes.value(idx - 1) : nullptr;
    for (auto *o : _observers) {
        if (asPop)
            o->didPop(route, previous);
        else
            o->didRemove(route, previous);
    }
    updateVisibility();
    route->complete(result);
    QPointer<Route> guard = route;
    QPointer<Navigator> self = this;
    Animations::run(
        route, route->progress(), 0, transitionMs(route->kind()), QEasingCurve::InCubic,
        [guard](double v) {
            if (guard)
                guard->setProgress(v);
        },
        [self, guard]() {
            if (self && guard)
                self->finishClose(guard);
        });
    focusTop();
    emit stackChanged();
}

void Navigator::finishClose(Route *route)
{
    route->hide();
    route->deleteLater();
}

void Navigator::updateVisibility()
{
    // Everything under the topmost page is covered; keep it hidden so it
    // neither paints nor takes focus.
    int lastPage = -1;
    for (int i = _routes.size() - 1; i >= 0; --i) {
        if (_routes[i]->kind() == RouteKind::Page) {
            lastPage = i;
            break;
        }
    }
    for (int i = 0; i < _routes.size(); ++i)
        _routes[i]->setVisible(i >= lastPage || lastPage < 0);
}

void Navigator::focusTop()
{
    if (Route *t = top()) {
        QWidget *f = QApplication::focusWidget();
        // Back to the control that had it before an overlay covered the
        // route (the chip that opened a sheet), not to the route's first
        // field: whatever holds the focus in it now got it as the overlay went.
        QPointer<QWidget> before = std::exchange(t->_focusWhenCovered, nullptr);
        if (before && t->isAncestorOf(before) && before->isVisible() && before->isEnabled()
            && before->focusPolicy() != Qt::NoFocus) {
            before->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!f || !t->isAncestorOf(f)) {
            // Into the content, or the first field it names as its focus proxy.
            t->setFocus(Qt::OtherFocusReason);
            // A field not shown yet takes the focus once it is.
            QTimer::singleShot(0, t, [self = QPointer<Navigator>(this), route = QPointer<Route>(t)] {
                if (!self || !route || self->top() != route)
                    return;
                QWidget *now = QApplication::focusWidget();
                if (!now || now == route || now == route->content())
                    route->setFocus(Qt::OtherFocusReason);
            });
        }
    }
}

void Navigator::addObserver(NavigatorObserver *observer)
{
    if (observer && !_observers.contains(observer))
        _observers.append(observer);
}

void Navigator::removeObserver(NavigatorObserver *observer)
{
    _observers.removeAll(observer);
}

void Navigator::resizeEvent(QResizeEvent *)
{
    for (auto *child : findChildren<Route *>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    // Focus trap: focus may not move below the top route.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        Route *t = top();
        if (t && isAncestorOf(w) && w != t && !t->isAncestorOf(w)) {
            QMetaObject::invokeMethod(
                this,
                [self = QPointer<Navigator>(this)]() {
                    if (self)
                        self->focusTop();
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *n = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return n;
    }
    return main();
}

Navigator *Navigator::main()
{
    return mainNavigator;
}

void Navigator::setMain(Navigator *navigator)
{
    mainNavigator = navigator;
}

Route *gotoPage(QWidget *from, QWidget *page)
{
    return gotoPageWithRouteName(from, page, {});
}

Route *gotoPageWithRouteName(QWidget *from, QWidget *page, const QString &name)
{
    Navigator *nav = Navigator::of(from);
    if (!nav) {
        delete page;
        return nullptr;
    }
    return nav->push(gotoPageRoute(page, name));
}

Route *gotoPageRoute(QWidget *page, const QString &name)
{
    return new Route(RouteKind::Page, name, page);
}

QCoro::Task<QVariant> gotoPageWithResult(QWidget *from, QWidget *page, QString name)
{
    Navigator *nav = Navigator::of(from);
    if (!nav) {
        delete page;
        co_return QVariant();
    }
    co_return co_await nav->pushForResult(gotoPageRoute(page, name));
}
