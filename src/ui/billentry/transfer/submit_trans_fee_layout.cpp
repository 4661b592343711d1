/*
 * Shows a sliding panel with a title, a hint and a large value for whichever of the fee and coupon
 * inputs is open. setState is the single entry for content: it picks the texts, stores them for
 * paintEvent and the getters, and then shows or hides the panel. The panel edits nothing itself;
 * it only emits tapped.
 */
#include "ui/billentry/transfer/submit_trans_fee_layout.h"

#include "common/records/bill.h"
#include "core/bill/calculate_panel_state.h"
#include "core/bill/transfer_state.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

SubmitTransFeeLayout::SubmitTransFeeLayout(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("submit_trans_fee_layout"));
    // An explicit hide keeps the panel hidden when its parent is shown; a child that was never
    // hidden would appear with it.
    QWidget::hide();
}

// The fee wins when both inputs are open. In the hidden case the texts are cleared too, so the
// getters return empty strings.
void SubmitTransFeeLayout::setState(int billType, bool feeOpen, bool couponOpen, const QString &feeText,
    const QString &couponText, const QString &totalText)
{
    if (billType == Bill::Income || (!feeOpen && !couponOpen)) {
        _title.clear();
        _hint.clear();
        _value.clear();
        hide();
        return;
    }
    _title = feeOpen ? S::fee() : S::coupon();
    _value = feeOpen ? feeText : couponText;
    // Picks the value's colour in paintEvent: the fee is drawn in the colour of type 0, the coupon
    // in that of type 1.
    _valueType = feeOpen ? 0 : 1;
    _hint = TransferState::getFeeOrCouponHint(feeOpen, _value, billType, totalText);
    update();
    show();
}

QSize SubmitTransFeeLayout::sizeHint() const
{
    return { 320, 56 };
}

void SubmitTransFeeLayout::show()
{
    // setState calls this on each update, so a panel already on screen must not start its slide
    // again.
    if (isVisible())
        return;
    QWidget::show();
    // Slides up from two of its heights below its place.
    auto *a = new QPropertyAnimation(this, "pos", this);
    a->setDuration(250);
    // Read after QWidget::show, because showing a child lets its parent's layout place it first.
    // At a height of 56 the slide then starts 112 pixels below this point.
    const QPoint home = pos();
    a->setStartValue(home + QPoint(0, 2 * height()));
    a->setEndValue(home);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

// QWidget's show and hide are not virtual, so this pair applies only to calls made through this
// class; through a QWidget pointer the slide is skipped.
void SubmitTransFeeLayout::hide()
{
    QWidget::hide();
}

void SubmitTransFeeLayout::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.color(ColorRole::Card));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(primaryTextColorV2(t));
    const QRect left = rect().adjusted(14, 6, -120, -6);
    p.drawText(
        QRect(left.x(), left.y(), left.width(), left.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, _title);
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(secondaryTextColorV2(t));
    // The hint gets 100 pixels more than the title: in a panel 320 wide the title has 186 and the
    // hint 286.
    p.drawText(QRect(left.x(), left.center().y(), left.width() + 100, left.height() / 2),
        Qt::AlignLeft | Qt::AlignVCenter, _hint);
    QFont big = font();
    big.setPixelSize(24);
    p.setFont(big);
    p.setPen(getBillColor(_valueType));
    p.drawText(rect().adjusted(0, 0, -14, 0), Qt::AlignRight | Qt::AlignVCenter, _value);
}

void SubmitTransFeeLayout::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    emit tapped();
}
