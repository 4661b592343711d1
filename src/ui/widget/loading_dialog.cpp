/*
 * Paints the loading card and closes its route on a tap when that is allowed. Presses on the card
 * and presses seen on the parent both end in tapped(), which acts at most once.
 */
#include "ui/widget/loading_dialog.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/route_helpers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

LoadingDialog::LoadingDialog(bool cancelOnTouchOutSide, std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , _cancelOnTouchOutSide(cancelOnTouchOutSide)
    , _onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("loading_dialog"));
    auto *spinner = new ActivityIndicator(10, {}, this);
    // Centres the spinner on the 100 × 100 card: 40 + 20 + 40.
    spinner->setGeometry(40, 40, 20, 20);
}

void LoadingDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, themeColor(ColorRole::Card));
}

void LoadingDialog::tapped()
{
    if (!_cancelOnTouchOutSide || _dismissed)
        return;
    // Set before closing, so another press during the close cannot close a second route or call
    // onDismiss twice.
    _dismissed = true;
    // Copied because closing the route may destroy the dialog.
    const auto onDismiss = _onDismiss;
    closeRouteOf(this);
    if (onDismiss)
        onDismiss();
}

void LoadingDialog::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    tapped();
}

bool LoadingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Taps on the route around the card count the same.
    if (event->type() == QEvent::MouseButtonPress && watched == parent()) {
        tapped();
        // Consumed even when tapped() did nothing, so the press goes no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
