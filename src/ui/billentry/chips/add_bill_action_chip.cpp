/*
 * Draws a pill with one centred line of text on top of the tap handling of its base class. The
 * active flag and the keyboard focus both bring the accent border, but only the active flag makes
 * the text bold and accent coloured.
 */
#include "ui/billentry/chips/add_bill_action_chip.h"

#include "ui/billentry/chips/chip_paint.h"

#include "ui/theme/theme_state.h"

#include <QPainter>

AddBillActionChip::AddBillActionChip(
    const QString &identifier, const QString &tooltip, std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(identifier);
    setToolTip(tooltip);
    setOnTap(std::move(onTap));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AddBillActionChip::setLabel(const QString &label, const QString &spokenLabel)
{
    setText(label);
    // The spoken label replaces the visible one for assistive technology; left empty, the visible
    // text is read.
    setAccessibleName(spokenLabel.isEmpty() ? label : spokenLabel);
    updateGeometry();
    update();
}

void AddBillActionChip::setActive(bool active)
{
    _active = active;
    update();
}

QSize AddBillActionChip::sizeHint() const
{
    // Measured bold so turning active never elides; the same face as the option chips.
    const QFont f = ChipPaint::labelFont(this, true);
    // The 24 is the 12 pixels that painting leaves on each side. A text 100 wide gives 124; one of
    // 230 is held at 220 and elided to 196.
    return { qMin(ChipPaint::textWidth(f, text()) + 24, 220), 32 };
}

void AddBillActionChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QColor accent = theme.color(ColorRole::Secondary);
    p.setBrush(theme.color(ColorRole::ChipBackground));
    p.setPen(_active || hasFocus() ? QPen(accent, 1) : Qt::NoPen);
    // Half a pixel in, so the one-pixel border is not cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QFont f = ChipPaint::labelFont(this, _active);
    p.setFont(f);
    p.setPen(_active ? accent : theme.color(isEnabled() ? ColorRole::MainText : ColorRole::Disabled));
    const QRect tr = rect().adjusted(12, 0, -12, 0);
    p.drawText(tr, Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, tr.width()));
}
