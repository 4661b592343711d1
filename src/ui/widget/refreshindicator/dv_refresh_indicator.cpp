/*
 * Adds pull-to-refresh to a scroll area by filtering the events of its viewport. A left drag
 * downwards that finds the list at its top becomes a pull, whose distance drives the painted arc;
 * a release past the trigger distance starts the refresh coroutine. While that runs, further pulls
 * and starts are ignored and a timer turns the arc. The widget is visible only during a pull or a
 * refresh.
 */
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include "core/async/fire_and_forget.h"
#include "ui/theme/theme_state.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

QColor DVRefreshIndicator::spinnerColor(const AppTheme &theme)
{
    const QColor primary = theme.color(ColorRole::Primary);
    return primary.rgba() == 0xFFFFFFFF ? theme.color(ColorRole::Secondary) : primary;
}

DVRefreshIndicator::DVRefreshIndicator(QAbstractScrollArea *child, DVRefreshIndicatorOptions options)
    : QWidget(child)
    , _child(child)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("dv_refresh_indicator"));
    // Lets the mouse through to the viewport, where the filter sees it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    child->viewport()->installEventFilter(this);
    child->installEventFilter(this);
    _spin.setInterval(30);
    connect(&_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 30 ms make a full turn in 900 ms.
        _angle = (_angle + 12) % 360;
        update();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    relayout();
    QWidget::hide();
}

void DVRefreshIndicator::setPullEnabled(bool enabled)
{
    _o.enabled = enabled;
    // Drops a pull in progress; a refresh that already runs goes on.
    if (!enabled && _pulling) {
        _pulling = false;
        setPull(0);
    }
}

bool DVRefreshIndicator::atTop() const
{
    const QScrollBar *bar = _child ? _child->verticalScrollBar() : nullptr;
    return !bar || bar->value() == bar->minimum();
}

void DVRefreshIndicator::relayout()
{
    if (!_child)
        return;
    const QRect vp = _child->viewport()->geometry();
    // Room for the disc at its lowest place: with no edge offset 40 + 36 + 8 = 84.
    const int h = int(_o.edgeOffset + kDisplacement + kSpinnerSize + 8);
    setGeometry(vp.left(), vp.top(), vp.width(), h);
    // The viewport is a sibling, so the indicator has to be stacked above it.
    raise();
}

void DVRefreshIndicator::setPull(double pull)
{
    _pull = pull;
    QWidget::setVisible(_refreshing || _pull > 0);
    update();
}

bool DVRefreshIndicator::eventFilter(QObject *watched, QEvent *e)
{
    // The list is this indicator's parent; compared as plain objects, since
    // while the list is being destroyed its own and its viewport's last
    // events still come here, and `_child` would then name an object that
    // is no longer a scroll area (the cast tells).
    if (watched == parent()) {
        if ((e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)
            && qobject_cast<QAbstractScrollArea *>(watched))
            relayout();
        return false;
    }
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        _pressed = me->button() == Qt::LeftButton;
        _pressY = me->position().y();
        _pulling = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (!_pressed || !(me->buttons() & Qt::LeftButton) || !_o.enabled || _refreshing)
            break;
        // Measured from the press, not from where the list reached its top: a press at 100 moved
        // to 190 gives 90, enough to trigger at 80.
        const double dy = me->position().y() - _pressY;
        if (!_pulling && dy > 0 && atTop())
            _pulling = true;
        if (_pulling) {
            // Dragging back above the press point gives 0 but does not end the pull, so moving
            // down again resumes it.
            setPull(std::max(0.0, dy));
            // The list does not drag-select while it is being pulled.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        // Read before the resets below clear the values it depends on.
        const bool fire = _pulling && _pull >= kTriggerDistance && _o.enabled;
        _pressed = false;
        _pulling = false;
        setPull(0);
        if (fire)
            fireAndForget(startRefresh(), "DVRefreshIndicator.refresh");
        break;
    }
    default:
        break;
    }
    return false;
}

QCoro::Task<> DVRefreshIndicator::startRefresh()
{
    if (_refreshing || !_o.onRefresh)
        co_return;
    // The widget can be destroyed while the callback is awaited; no member may be touched
    // afterwards until this is checked.
    QPointer<DVRefreshIndicator> self = this;
    // Set before the await, so that a second call returns at once.
    _refreshing = true;
    relayout();
    QWidget::show();
    _spin.start();
    std::exception_ptr failure;
    try {
        co_await _o.onRefresh();
    } catch (...) {
        // Held back so that the spinner is stopped and hidden before the caller sees the failure.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _refreshing = false;
    _spin.stop();
    setPull(0);
    if (failure)
        std::rethrow_exception(failure);
}

void DVRefreshIndicator::paintEvent(QPaintEvent *)
{
    if (!_refreshing && _pull <= 0)
        return;
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pull of 40 gives 0.5: with no edge offset the disc stands at y = 20 and the arc spans 150
    // degrees clockwise from the top.
    const double progress = _refreshing ? 1.0 : std::min(1.0, _pull / kTriggerDistance);
    const double y = _o.edgeOffset + kDisplacement * progress;
    const QRectF disc(width() / 2.0 - kSpinnerSize / 2, y, kSpinnerSize, kSpinnerSize);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.color(ColorRole::Card));
    p.drawEllipse(disc);
    const QRectF ring = disc.adjusted(10, 10, -10, -10);
    QPen pen(spinnerColor(theme), kStrokeWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (_refreshing)
        p.drawArc(ring, -_angle * 16, 270 * 16);
    else
        p.drawArc(ring, 90 * 16, -int(progress * 300 * 16));
}
