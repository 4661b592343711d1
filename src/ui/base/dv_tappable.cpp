#include "ui/base/dv_tappable.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_state.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>

namespace {
// Whether the user's last press was on the keyboard: focus a program moves
// (a page opening) shows its ring only for a user on the keys.
class LastInput : public QObject {
public:
    static LastInput &instance()
    {
        static LastInput *input = [] {
            auto *i = new LastInput(QCoreApplication::instance());
            if (QCoreApplication::instance())
                QCoreApplication::instance()->installEventFilter(i);
            return i;
        }();
        return *input;
    }
    bool byKeys = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            byKeys = true;
        else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::TouchBegin)
            byKeys = false;
        return false;
    }

private:
    using QObject::QObject;
};
// Qt ends a wheel's way up at the first widget with WA_NoMousePropagation,
// as it ends a click's. Hands the wheel on to the widgets around `from`
// the way Qt would without it: each in turn until one takes it.
void passWheelUp(QWidget *from, const QWheelEvent *wheel)
{
    QPointF pos = wheel->position();
    for (QWidget *w = from; !w->isWindow() && w->parentWidget();) {
        pos += w->pos();
        w = w->parentWidget();
        QWheelEvent up(pos, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
            wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
            Qt::MouseEventNotSynthesized, wheel->pointingDevice());
        up.setTimestamp(wheel->timestamp());
        // Delivered as accepted; a widget that does not scroll ignores it.
        up.setAccepted(true);
        if (QCoreApplication::sendEvent(w, &up) && up.isAccepted())
            return;
        // Another tappable has passed it on itself.
        if (w->testAttribute(Qt::WA_NoMousePropagation))
            return;
    }
}
} // namespace

DVTappable::DVTappable(QWidget *parent)
    : QAbstractButton(parent)
{
    LastInput::instance();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A disabled or busy control swallows the tap: nothing below it reacts.
    setAttribute(Qt::WA_NoMousePropagation);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QPointer<DVTappable> self = this;
        emit tapped();
        if (!self)
            return;
        if (_onTap) {
            const auto onTap = _onTap; // the callback may replace or delete this
            onTap();
        }
    });
}

void DVTappable::setSemantics(const QString &identifier, const QString &label)
{
    if (!identifier.isEmpty())
        setObjectName(identifier);
    if (!label.isEmpty())
        setAccessibleName(label);
}

void DVTappable::keyPressEvent(QKeyEvent *e)
{
    // Space is the button's own key; Enter and Return tap as well.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        e->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

bool DVTappable::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::FocusIn: {
        // Coming back to the window or out of a popup keeps how the focus came.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        // Qt also moves the focus "by Tab" when the focused widget is hidden
        // (a page covered by the next), so the last input decides.
        if (reason == Qt::MouseFocusReason)
            _focusByKeys = false;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            _focusByKeys = LastInput::instance().byKeys;
        update();
        break;
    }
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::MouseButtonPress:
        // A click on the focused control: the user is on the mouse now.
        if (_focusByKeys) {
            _focusByKeys = false;
            update();
        }
        break;
    case QEvent::Wheel: {
        // Taps stop at a tappable, the wheel does not: a list of rows scrolls
        // with the wheel over any row, as over its margins.
        if (!(QAbstractButton::event(e) && e->isAccepted()))
            passWheelUp(this, static_cast<QWheelEvent *>(e));
        e->accept();
        return true;
    }
    case QEvent::Paint: {
        const bool handled = QAbstractButton::event(e);
        if (showsFocusRing()) {
            QPainter p(this);
            paintFocusRing(p, focusRingRect(), focusRingStyle(), themeColor(ColorRole::FocusRingV2),
                themeColor(ColorRole::FocusRingInnerV2));
        }
        return handled;
    }
    default:
        break;
    }
    return QAbstractButton::event(e);
}

void paintFocusRing(
    QPainter &p, const QRectF &box, const FocusRingStyle &style, const QColor &color, const QColor &inner)
{
    const double all = style.width + style.innerWidth;
    if (box.width() <= all * 2 || box.height() <= all * 2)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    auto ring = [&p, &box, &style](double inset, double width, const QColor &c) {
        p.setPen(QPen(c, width));
        const QRectF r = box.adjusted(inset, inset, -inset, -inset);
        const double radius
            = std::max(0.0, std::min(style.radius - inset, std::min(r.width(), r.height()) / 2));
        p.drawRoundedRect(r, radius, radius);
    };
    ring(style.width + style.innerWidth / 2, style.innerWidth, inner);
    ring(style.width / 2, style.width, color);
    p.restore();
}
