#include "ui/navigator/sheet_drag.h"

#include "ui/base/animations.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {
// Samples older than this before the last one do not count for the speed.
constexpr quint64 kVelocityWindowMs = 100;
// A release this long after the last move is a pointer that had stopped.
constexpr quint64 kStoppedAfterMs = 40;

bool ownsItsDrags(QWidget *w, QWidget *panel)
{
    for (; w && w != panel; w = w->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QAbstractSlider *>(w))
            return true;
        // The viewport of a scroll area is its child, not the area itself.
        if (w->parentWidget() && qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
            return true;
    }
    return false;
}
} // namespace

bool SheetDrag::closesOnRelease(double progress, double velocity)
{
    if (velocity > kMinFlingVelocity)
        return true;
    return progress < kCloseProgressThreshold;
}

SheetDrag::SheetDrag(Route *route)
    : QObject(route)
    , _route(route)
{
    qApp->installEventFilter(this);
}

SheetDrag::~SheetDrag()
{
    qApp->removeEventFilter(this);
}

bool SheetDrag::inPanel(QWidget *w) const
{
    QWidget *content = _route->content();
    return content && w && (w == content || content->isAncestorOf(w));
}

bool SheetDrag::mayDrag() const
{
    Navigator *nav = _route->navigator();
    return nav && nav->top() == _route && !_route->isClosed() && _route->barrierDismissible();
}

bool SheetDrag::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (_cancellingPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    auto *e = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (e->button() == Qt::LeftButton && inPanel(w))
            onPress(w, e);
        return false;
    case QEvent::MouseMove:
        return onMove(e);
    default:
        return e->button() == Qt::LeftButton && onRelease(e);
    }
}

void SheetDrag::onPress(QWidget *target, QMouseEvent *e)
{
    // The same press reaches each parent a child leaves it to.
    if (_state != State::Idle && e->timestamp() == _pressTime)
        return;
    if (!mayDrag() || ownsItsDrags(target, _route->content())) {
        _state = State::Ignored;
        _pressTime = e->timestamp();
        return;
    }
    _state = State::Pending;
    _pressTarget = target;
    _pressTime = e->timestamp();
    _pressY = e->globalPosition().y();
    _samples.clear();
}

bool SheetDrag::onMove(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        _state = State::Idle;
        return false;
    }
    const double dy = e->globalPosition().y() - _pressY;
    if (_state == State::Pending) {
        const int slop = QApplication::startDragDistance();
        if (dy < -slop) {
            _state = State::Ignored;
            return false;
        }
        if (dy <= slop)
            return false;
        if (!mayDrag()) {
            _state = State::Ignored;
            return false;
        }
        beginDrag(e);
    }
    if (_state != State::Dragging)
        return false;
    _route->setProgress(1 - std::max(0.0, dy) / _panelHeight);
    addSample(e->timestamp(), e->globalPosition().y());
    return true;
}

void SheetDrag::beginDrag(QMouseEvent *e)
{
    _state = State::Dragging;
    _panelHeight = std::max(1, _route->panelRect().height());
    addSample(_pressTime, _pressY);
    // The control under the press lets go without a tap.
    if (_pressTarget) {
        _cancellingPress = true;
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6),
            Qt::LeftButton, Qt::NoButton, e->modifiers());
        QCoreApplication::sendEvent(_pressTarget, &cancel);
        _cancellingPress = false;
    }
}

void SheetDrag::addSample(quint64 time, double y)
{
    if (!_samples.isEmpty() && _samples.last().time == time) {
        _samples.last().y = y;
        return;
    }
    _samples.append({ time, y });
    while (_samples.size() > 2 && _samples.last().time - _samples.first().time > kVelocityWindowMs)
        _samples.removeFirst();
}

double SheetDrag::velocity(quint64 releaseTime) const
{
    if (_samples.size() < 2)
        return 0;
    const Sample &last = _samples.last();
    if (releaseTime > last.time && releaseTime - last.time > kStoppedAfterMs)
        return 0;
    const Sample *first = &_samples.first();
    for (const Sample &s : _samples) {
        if (last.time - s.time <= kVelocityWindowMs) {
            first = &s;
            break;
        }
    }
    const double dt = double(last.time - first->time);
    return dt > 0 ? (last.y - first->y) / dt * 1000 : 0;
}

bool SheetDrag::onRelease(QMouseEvent *e)
{
    const State was = std::exchange(_state, State::Idle);
    if (was != State::Dragging)
        return false;
    const double v = velocity(e->timestamp());
    if (closesOnRelease(_route->progress(), v) && mayDrag()) {
        Navigator *nav = _route->navigator();
        nav->maybePop();
        if (nav->top() == _route && !_route->isClosed())
            springBack();
    } else {
        springBack();
    }
    return true;
}

void SheetDrag::springBack()
{
    QPointer<Route> route = _route;
    Animations::run(_route, _route->progress(), 1, kSpringBackMs, QEasingCurve::OutCubic, [route](double v) {
        if (route && !route->isClosed())
            route->setProgress(v);
    });
}
