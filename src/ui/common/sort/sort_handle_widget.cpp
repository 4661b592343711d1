/*
 * Paints a drag handle icon centred in the widget, tinted with the theme's hint colour at each
 * paint.
 */
#include "ui/common/sort/sort_handle_widget.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

SortHandleWidget::SortHandleWidget(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SizeVerCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void SortHandleWidget::paintEvent(QPaintEvent *)
{
    const double dpr = devicePixelRatioF();
    // The icon is asked for in device pixels and drawn into 24 logical ones, so it stays sharp: a
    // ratio of 1.5 asks for 36 by 36.
    const QImage icon
        = IconPixmapCache::instance().icon(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"),
            QSize(int(24 * dpr), int(24 * dpr)), currentTheme().color(ColorRole::Hint));
    QPainter p(this);
    p.drawImage(QRectF(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24), icon);
}
