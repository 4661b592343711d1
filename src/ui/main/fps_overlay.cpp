#include "ui/main/fps_overlay.h"

#include <QEvent>
#include <QPainter>

FpsOverlay::FpsOverlay(QWidget *watchedWindow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fps_overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(72, 24);
    if (watchedWindow)
        watchedWindow->installEventFilter(this);
    _clock.start();
}

bool FpsOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest && isVisible()) {
        ++_frames;
        if (_clock.elapsed() >= 1000) {
            _fps = qRound(_frames * 1000.0 / _clock.restart());
            _frames = 0;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FpsOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 160));
    p.setPen(QColor(0x4C, 0xD9, 0x64));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 fps").arg(_fps));
}
