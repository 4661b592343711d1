/*
 * Turns page and end keys into actions on a view's vertical scroll bar. The `scroll` call does the
 * work: it checks the key, then the area, and returns false when either fails, so the caller can
 * let the key go on. `target` chooses an area within a widget tree, and `install` makes a view
 * send its own key presses through `scroll` by way of an event filter.
 */
#include "ui/base/scroll_keys.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
// Null is allowed, so the result of a failed cast can be passed straight in. A bar whose maximum
// equals its minimum has nowhere to go and counts as not scrollable.
bool canScroll(const QAbstractScrollArea *area)
{
    return area && area->isVisible() && area->verticalScrollBar()
        && area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum();
}

class ScrollKeyFilter : public QObject {
public:
    using QObject::QObject;
    // True ends the event here, before the view's own key handling; false leaves the view to
    // handle the event as usual.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *area = qobject_cast<QAbstractScrollArea *>(watched);
        auto *key = static_cast<QKeyEvent *>(e);
        if (!ScrollKeys::scroll(area, key))
            return false;
        key->accept();
        return true;
    }
};
} // namespace

bool ScrollKeys::isScrollKey(const QKeyEvent *e)
{
    // Shift is not in the mask, so Shift+PageDown still scrolls.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool ScrollKeys::scroll(QAbstractScrollArea *area, const QKeyEvent *e)
{
    if (!isScrollKey(e) || !canScroll(area))
        return false;
    QScrollBar *bar = area->verticalScrollBar();
    switch (e->key()) {
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    // Only End can get here, since `isScrollKey` let four keys through; a fifth key added there
    // needs its own case, or it would jump to the end.
    default:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    }
    return true;
}

QAbstractScrollArea *ScrollKeys::target(QWidget *root, QWidget *focus)
{
    if (!root)
        return nullptr;
    // The walk stops before `root`, so `root` itself is never the answer, even when it can scroll.
    if (focus && root->isAncestorOf(focus)) {
        for (QWidget *w = focus; w && w != root; w = w->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w); canScroll(area))
                return area;
    }
    QAbstractScrollArea *best = nullptr;
    qint64 bestArea = 0;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        if (!canScroll(area) || !area->isVisibleTo(root))
            continue;
        const qint64 size = qint64(area->width()) * area->height();
        // The strict comparison keeps the first of equally large views and passes over one with no
        // area.
        if (size > bestArea) {
            best = area;
            bestArea = size;
        }
    }
    return best;
}

void ScrollKeys::install(QAbstractScrollArea *area)
{
    if (area)
        area->installEventFilter(new ScrollKeyFilter(area));
}
