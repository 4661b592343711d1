/*
 * A checkable button painted as a pill, with the checked state kept by the button itself. A tap
 * flips that state, renews the spoken name and then calls the callback, while setSelected()
 * changes the state without calling it.
 */
#include "ui/billentry/chips/add_bill_choice_chip.h"

#include "generated/l10n/s.h"
#include "ui/billentry/chips/chip_paint.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>

AddBillChoiceChip::AddBillChoiceChip(bool visible, QString label, QString tooltip, bool selected,
    std::function<void(bool)> onChanged, int margin, QWidget *parent)
    : QAbstractButton(parent)
    , _margin(margin)
    , _onChanged(std::move(onChanged))
{
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(label);
    setToolTip(tooltip);
    setVisible(visible);
    // Comes after the text and the checked state are set, as the spoken name is built from both.
    updateA11y();
    // A tap (not setSelected) reports the new state.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        updateA11y();
        if (_onChanged)
            _onChanged(checked);
    });
}

void AddBillChoiceChip::setSelected(bool selected)
{
    // Emits no clicked signal, so code can set the chip from inside its own callback without a
    // loop.
    setChecked(selected);
    updateA11y();
    update();
}

void AddBillChoiceChip::updateA11y()
{
    setAccessibleName(text() + QLatin1Char(' ') + (isChecked() ? S::a11y_switch_on() : S::a11y_switch_not()));
}

QSize AddBillChoiceChip::sizeHint() const
{
    const int w = ChipPaint::textWidth(ChipPaint::labelFont(this), text());
    // The margin is part of the widget's width on both sides; painting takes it off again, leaving
    // an empty strip beside the pill.
    return { w + 2 * ChipPaint::kPadding + 2 * _margin, ChipPaint::kHeight };
}

void AddBillChoiceChip::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    QPainter p(this);
    const QRectF body = QRectF(rect()).adjusted(_margin, 0, -_margin, 0);
    const bool on = isChecked();
    ChipPaint::paintBody(
        p, body, on ? t.color(ColorRole::Secondary) : t.color(ColorRole::Card), QColor(), hasFocus());
    p.setFont(ChipPaint::labelFont(this));
    p.setPen(on ? t.color(ColorRole::OnSecondary) : primaryTextColorV2(t));
    p.drawText(body, Qt::AlignCenter, text());
}
