#include "ui/v2/charts/chart_mode_button.h"

#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QSvgRenderer>

ChartModeButton::ChartModeButton(std::function<int()> mode, QWidget *parent)
    : DVTappable(parent)
    , _mode(std::move(mode))
{
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
}

void ChartModeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor hint = currentTheme().color(ColorRole::Hint);
    if (_mode() == 1) {
        p.setPen(QPen(hint, 1.8));
        p.drawRoundedRect(QRectF(12, 12, 20, 20), 5, 5);
        // A bar-chart glyph of 16 inside the box.
        p.setPen(Qt::NoPen);
        p.setBrush(hint);
        const QRectF icon(14, 14, 16, 16);
        const double bars[] = { 0.45, 0.8, 0.6 };
        for (int i = 0; i < 3; ++i) {
            const double h = icon.height() * bars[i] - 3;
            p.drawRoundedRect(QRectF(icon.left() + 2.5 + i * 4, icon.bottom() - 2 - h, 2.4, h), 1, 1);
        }
        return;
    }
    QSvgRenderer svg(QStringLiteral(":/icons/line_chart.svg"));
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        svg.render(&ip);
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), hint);
    }
    p.drawImage(QRectF(10, 10, 24, 24), img);
}
