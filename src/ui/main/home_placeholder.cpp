#include "ui/main/home_placeholder.h"

#include "ui/theme/theme_state.h"

#include <QPainter>

HomePlaceholder::HomePlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("home_root"));
    setAccessibleName(QStringLiteral("home_root"));
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void HomePlaceholder::resizeEvent(QResizeEvent *)
{
    const QWidget *win = window();
    _layout = Responsive::layoutFor(QSizeF(win->size()));
    setProperty("layout",
        _layout == Responsive::Layout::Desktop      ? "desktop"
            : _layout == Responsive::Layout::Tablet ? "tablet"
                                                    : "mobile");
}

void HomePlaceholder::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    QPainter p(this);
    p.fillRect(rect(), t.color(ColorRole::Canvas));
    QRect body = rect();
    if (_layout != Responsive::Layout::Mobile) {
        // Side navigation on wide windows.
        const QRect side(0, 0, _layout == Responsive::Layout::Desktop ? 220 : 72, height());
        p.fillRect(side, t.color(ColorRole::Surface));
        p.fillRect(
            QRectF(side.right() + 0.5, 0, t.dividerThickness(), height()), t.color(ColorRole::Divider));
        body.setLeft(side.right() + 1);
    } else {
        // Tab bar on narrow windows.
        const QRect bar(0, height() - 56, width(), 56);
        p.fillRect(bar, t.color(ColorRole::BottomBar));
        p.fillRect(QRectF(0, bar.top(), width(), t.dividerThickness()), t.color(ColorRole::Divider));
        body.setBottom(bar.top() - 1);
    }
    p.setPen(t.color(ColorRole::CaptionText));
    p.setFont(t.font(TextRole::BodyMedium));
    p.drawText(body, Qt::AlignCenter, windowTitle().isEmpty() ? window()->windowTitle() : windowTitle());
}
