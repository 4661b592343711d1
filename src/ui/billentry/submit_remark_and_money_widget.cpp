/*
 * Lays out one row: the remark, a thin divider and the amount, with room for a widget at either
 * end. The caller makes the remark input and this widget adopts it, while the amount label is made
 * here and reports taps through onTapAmount. The amount is display only: setAmount pushes text and
 * colour into the label and keeps a copy of the text for amountText().
 */
#include "ui/billentry/submit_remark_and_money_widget.h"

#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/billentry/remark_input.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

class AmountText : public DVTappable {
public:
    AmountText(bool compact, QWidget *parent)
        : DVTappable(parent)
        , _size(compact ? 20 : 24)
    {
        // Takes no focus by click or Tab, so tapping the amount leaves the keyboard focus where it
        // was.
        setFocusPolicy(Qt::NoFocus);
    }
    // Set by setAmount before its repaint; paintEvent uses it as the pen as it stands.
    QColor color;
    QSize sizeHint() const override
    {
        QFont f = font();
        f.setPixelSize(_size);
        const QFontMetrics m(f);
        // Of the 8 extra pixels in width, paintEvent keeps 4 free at the right edge; the text is
        // right-aligned in the rest.
        return { m.horizontalAdvance(text()) + 8, m.height() + 8 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(_size);
        p.setFont(f);
        p.setPen(color);
        p.drawText(rect().adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text());
    }

private:
    int _size;
};

class VerticalDivider : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 1, 28 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), currentTheme().color(ColorRole::Divider));
    }
};

} // namespace

SubmitRemarkAndMoneyWidget::SubmitRemarkAndMoneyWidget(
    RemarkInput *remark, std::function<void()> onTapAmount, bool compact, QWidget *parent)
    : QWidget(parent)
    , _remark(remark)
{
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(8, 4, 4, 4);
    _row->setSpacing(6);
    // Reparenting gives this widget ownership, so the remark input is deleted with it.
    _remark->setParent(this);
    _remark->setPlaceholderText(S::input_bill_remark_hint());
    _remark->setObjectName(QStringLiteral("remark_input"));
    // The remark sits on the amount area's ground; text and hint follow the theme.
    _remark->viewport()->setAutoFillBackground(false);
    bindThemePalette(_remark,
        { { QPalette::Base, fixedColor(Qt::transparent) }, { QPalette::Text, roleColor(ColorRole::MainText) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    _remark->setAccessibleName(A11ySemantics::remarkLabel());
    if (compact) {
        QFont f = _remark->font();
        f.setPixelSize(12);
        _remark->setFont(f);
    }
    // The remark has the row's only stretch here, so it takes the width the divider, the amount
    // and the end widgets leave.
    _row->addWidget(_remark, 1, Qt::AlignVCenter);
    auto *divider = new VerticalDivider(this);
    divider->setFixedSize(1, 28);
    _row->addWidget(divider, 0, Qt::AlignVCenter);
    auto *amount = new AmountText(compact, this);
    amount->setSemantics(QStringLiteral("amount_input"));
    amount->setAccessibleDescription(A11ySemantics::amountHint());
    amount->setOnTap(std::move(onTapAmount));
    _amount = amount;
    _row->addWidget(_amount);
}

void SubmitRemarkAndMoneyWidget::setAmount(const QString &text, int billType)
{
    _amountText = text;
    // _amount is typed as DVTappable in the header, but the constructor only ever stores an
    // AmountText in it.
    auto *a = static_cast<AmountText *>(_amount);
    a->setText(text);
    // The colour is worked out here, not while painting, so it follows the theme in force at the
    // time of the call.
    a->color = getBillColor(billType, currentTheme().isDark());
    a->setSemanticsLabel(A11ySemantics::amountLabel(text));
    // The size hint depends on the text; without this the row would keep the width of the previous
    // amount.
    a->updateGeometry();
    a->update();
}

// Inserts at index 0, so a widget set by a later call stands before the earlier one. The row takes
// ownership.
void SubmitRemarkAndMoneyWidget::setLeading(QWidget *w)
{
    w->setParent(this);
    _row->insertWidget(0, w);
}

void SubmitRemarkAndMoneyWidget::setTrailing(QWidget *w)
{
    w->setParent(this);
    _row->addWidget(w);
}
