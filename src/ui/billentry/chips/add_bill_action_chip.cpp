#include "ui/billentry/chips/add_bill_action_chip.h"

#include "ui/billentry/chips/chip_paint.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>

AddBillActionChip::AddBillActionChip(bool visible, QString label, std::optional<QString> spokenLabel,
    QString tooltip, std::function<void()> action, int margin, std::optional<QString> identifier,
    QWidget *parent)
    : QAbstractButton(parent)
    , _margin(margin)
    , _action(std::move(action))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tooltip);
    if (identifier)
        setObjectName(*identifier);
    setLabel(label, std::move(spokenLabel));
    setVisible(visible);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_action)
            _action();
    });
}

void AddBillActionChip::setLabel(const QString &label, std::optional<QString> spokenLabel)
{
    setText(label);
    setAccessibleName(spokenLabel.value_or(label));
    updateGeometry();
    update();
}

QSize AddBillActionChip::sizeHint() const
{
    const int maxText = ChipPaint::compact(this) ? 96 : 150;
    const int w = std::min(ChipPaint::textWidth(ChipPaint::labelFont(this), text()), maxText);
    return { w + 2 * ChipPaint::kPadding + 2 * _margin, ChipPaint::kHeight };
}

void AddBillActionChip::paintEvent(QPaintEvent *)
{
    const AppTheme &t = currentTheme();
    QPainter p(this);
    const QRectF body = QRectF(rect()).adjusted(_margin, 0, -_margin, 0);
    ChipPaint::paintBody(p, body, t.color(ColorRole::Card), QColor(), hasFocus());
    p.setFont(ChipPaint::labelFont(this));
    p.setPen(primaryTextColorV2(t));
    const QRectF label = body.adjusted(ChipPaint::kPadding, 0, -ChipPaint::kPadding, 0);
    p.drawText(label, Qt::AlignCenter,
        QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(label.width())));
}
