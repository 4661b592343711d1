/*
 * Shows one of several stacked children according to the size of the top-level window. A subclass
 * registers its children with addChoice() and answers childFor(); choose() then makes that child
 * visible and hides the rest. The widget's own events and a filter on the window trigger the
 * choice again.
 */
#include "ui/responsive/responsive_views.h"

#include <QEvent>
#include <QVBoxLayout>

// A box layout leaves hidden children out of its size, so the view is as
// large as the child it shows.
WindowWidthChooser::WindowWidthChooser(QWidget *parent)
    : QWidget(parent)
    , _box(new QVBoxLayout(this))
{
    _box->setContentsMargins(0, 0, 0, 0);
    _box->setSpacing(0);
}

void WindowWidthChooser::addChoice(QWidget *child)
{
    // Adding the child to the layout makes this widget its parent. It stays hidden until choose()
    // picks it.
    _choices.append(child);
    _box->addWidget(child);
    child->setVisible(false);
}

void WindowWidthChooser::choose()
{
    QWidget *child = childFor(QSizeF(window()->size()));
    // No answer keeps the current child, and an unchanged one avoids needless layout work.
    if (!child || child == _current)
        return;
    _current = child;
    for (QWidget *c : _choices)
        c->setVisible(c == child);
}

void WindowWidthChooser::watchWindow()
{
    QWidget *win = window();
    if (win == _watched)
        return;
    if (_watched)
        _watched->removeEventFilter(this);
    _watched = win;
    // A top-level chooser gets its own resize through event() and needs no filter.
    if (win != this)
        win->installEventFilter(this);
}

bool WindowWidthChooser::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::Resize:
        watchWindow();
        choose();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool WindowWidthChooser::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _watched && e->type() == QEvent::Resize)
        choose();
    // Passed on, so the window still handles its resize.
    return QWidget::eventFilter(watched, e);
}

ResponsiveSimple::ResponsiveSimple(QWidget *narrow, QWidget *wide, QWidget *parent)
    : WindowWidthChooser(parent)
    , _narrow(narrow)
    , _wide(wide)
{
    addChoice(narrow);
    addChoice(wide);
    // Called here and not in the base constructor, where childFor() is still pure virtual and the
    // two pointers are unset.
    choose();
}

QWidget *ResponsiveSimple::childFor(QSizeF window) const
{
    return Responsive::isWide(window) ? _wide : _narrow;
}

namespace {
QWidget *spacer(int height)
{
    auto *w = new QWidget();
    w->setFixedHeight(height);
    return w;
}
} // namespace

ResponsiveListFooter::ResponsiveListFooter(bool large, QWidget *parent)
    : ResponsiveSimple(spacer(12), spacer(large ? 150 : 64), parent)
{
    setObjectName(QStringLiteral("responsive_list_footer"));
}
