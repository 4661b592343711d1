/*
 * Centres one content widget horizontally and scales its width by a factor chosen from the
 * window's size class and orientation.
 */
#include "ui/widget/responsive/width_response_frame.h"

#include "responsive/responsive.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

double WidthResponsiveFrame::widthFactor(QSizeF window)
{
    const bool landscape = Responsive::isLandscape(window);
    if (Responsive::isMobile(window))
        return 1.0;
    if (Responsive::isTablet(window))
        return landscape ? 0.6 : 0.8;
    return landscape ? 0.4 : 0.6;
}

WidthResponsiveFrame::WidthResponsiveFrame(std::function<QWidget *()> builder, QWidget *parent)
    : QWidget(parent)
{
    // Built once; only its width follows the window.
    _content = builder ? builder() : nullptr;
    if (_content)
        _content->setParent(this);
}

bool WidthResponsiveFrame::event(QEvent *e)
{
    // Being shown or given a new parent can change the window that counts without resizing this
    // frame.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)
        relayout();
    return QWidget::event(e);
}

void WidthResponsiveFrame::resizeEvent(QResizeEvent *)
{
    relayout();
}

void WidthResponsiveFrame::relayout()
{
    if (!_content)
        return;
    const QWidget *win = window();
    const QSizeF windowSize = win && win != this ? QSizeF(win->size()) : QSizeF(size());
    // The window picks the factor, but it applies to the frame's own width: 1000 at 0.6 gives a
    // content 600 wide at x = 200.
    const int w = int(std::lround(width() * widthFactor(windowSize)));
    _content->setGeometry((width() - w) / 2, 0, w, height());
}
