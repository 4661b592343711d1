#include "ui/base/dv_tappable.h"

#include <QKeyEvent>
#include <QPointer>

DVTappable::DVTappable(QWidget *parent)
    : QAbstractButton(parent)
{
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
