/*
 * Wraps an app bar in a tappable parent that gives it its whole area, so the base class's tap
 * handling covers what the bar's own buttons leave free.
 */
#include "ui/widget/appbar/dv_clickable_app_bar.h"

#include "ui/widget/appbar/dv_app_bar.h"

DVClickableAppBar::DVClickableAppBar(std::function<void()> onTap, QWidget *appBar, QWidget *parent)
    : DVTappable(parent)
    , _appBar(appBar)
{
    setObjectName(QStringLiteral("dv_clickable_app_bar"));
    // The bar is not a button of its own for the keyboard: its buttons are.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
    // appBar must not be null; reparenting makes the wrapper delete it.
    _appBar->setParent(this);
}

QSize DVClickableAppBar::sizeHint() const
{
    const QSize bar = _appBar->sizeHint();
    // A bare widget without a layout hints a height of -1, which falls back to 56 here.
    return { bar.width(), bar.height() > 0 ? bar.height() : int(DVAppBar::kDefaultHeight) };
}

void DVClickableAppBar::resizeEvent(QResizeEvent *)
{
    _appBar->setGeometry(rect());
}

ClickableAppBar::ClickableAppBar(std::function<void()> onTap, DVAppBar *appBar, QWidget *parent)
    : DVClickableAppBar(std::move(onTap), appBar, parent)
{
}
