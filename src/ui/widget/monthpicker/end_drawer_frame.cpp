/*
 * Slides a panel in over a page from its right edge, dims the page behind it, and slides the panel
 * out again before deleting itself. A single number, _progress from 0 to 1, drives both the
 * panel's position and the strength of the scrim. Opening animates it up to 1, closing animates it
 * down to 0, and a resize of the page applies the same value to the new size.
 */
#include "ui/widget/monthpicker/end_drawer_frame.h"

#include "ui/base/animations.h"
#include "ui/theme/theme_state.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

EndDrawerFrame *EndDrawerFrame::open(QWidget *page, QWidget *drawer)
{
    return new EndDrawerFrame(page, drawer);
}

EndDrawerFrame *EndDrawerFrame::of(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *frame = dynamic_cast<EndDrawerFrame *>(const_cast<QWidget *>(p)))
            return frame;
    return nullptr;
}

EndDrawerFrame::EndDrawerFrame(QWidget *page, QWidget *drawer)
    : QWidget(page)
    , _drawer(drawer)
{
    setObjectName(QStringLiteral("end_drawer"));
    setFocusPolicy(Qt::StrongFocus);
    drawer->setParent(this);
    page->installEventFilter(this);
    setGeometry(page->rect());
    raise();
    show();
    drawer->show();
    setFocus(Qt::OtherFocusReason);
    Animations::run(this, 0, 1, 250, QEasingCurve::OutCubic, [this](double v) { setProgress(v); });
}

QRect EndDrawerFrame::panelRect() const
{
    // At least 56 of the page stays free while the page is wider than that: 320 gives a panel of
    // 264, and 400 gives the cap of 304. A page of 56 or less is covered in full.
    const int w = std::min(kMaxWidth, width() - 56 > 0 ? width() - 56 : width());
    const int x = width() - int(w * _progress);
    return { x, 0, w, height() };
}

void EndDrawerFrame::setProgress(double p)
{
    _progress = std::clamp(p, 0.0, 1.0);
    if (_drawer)
        _drawer->setGeometry(panelRect());
    update();
}

void EndDrawerFrame::close()
{
    // Without this, a second tap or Esc during the slide out would start another run with its own
    // end callback, and onClosed could be called twice.
    if (_closing)
        return;
    _closing = true;
    Animations::run(
        this, _progress, 0, 200, QEasingCurve::InCubic, [this](double v) { setProgress(v); },
        [this] {
            if (onClosed)
                onClosed();
            hide();
            deleteLater();
        });
}

void EndDrawerFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = currentTheme().color(ColorRole::Scrim);
    scrim.setAlphaF(scrim.alphaF() * _progress);
    p.fillRect(rect(), scrim);
}

void EndDrawerFrame::mousePressEvent(QMouseEvent *e)
{
    // Accepted inside the panel too, so a press the drawer lets through does not go on to the
    // page, which is this widget's parent.
    e->accept();
    if (!panelRect().contains(e->position().toPoint()))
        close();
}

void EndDrawerFrame::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool EndDrawerFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        setProgress(_progress);
    }
    return QWidget::eventFilter(watched, event);
}
