/*
 * Shows two flag bits as a text label on an option row and lets a dialog change them. A tap opens
 * the dialog with the current flag and bill type; its report comes back through onResult(), which
 * updates the row and then tells the owner. The row can be destroyed while the dialog is open, so
 * the callbacks reach it through a QPointer.
 */
#include "ui/cycle/bill_flag_setting_widget.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/billpreview/bill_flag_dialog.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace bill_flag_row_detail {
// Runs while the base constructor's arguments are evaluated, before any member exists. The label
// therefore gets an object name, by which the constructor body finds it again.
QWidget *makeTrailing()
{
    auto *box = new QWidget();
    // Mouse events pass through to the row beneath, so a click on the label or arrow counts as a
    // click on the row.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *label = new QLabel(box);
    label->setObjectName(QStringLiteral("bill_flag_setting_label"));
    label->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(label);
    row->addWidget(new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, true, box));
    return box;
}
} // namespace bill_flag_row_detail

BillFlagSettingWidget::BillFlagSettingWidget(std::optional<int> initialFlag, int billType,
    OnChanged onChanged, RowDecoration decoration, QWidget *parent)
    : OptionItem(S::bill_flag_title(), bill_flag_row_detail::makeTrailing(),
        OptionItemOptions { .subTitle = {},
            .onTap = {},
            .decoration = decoration,
            .semanticsIdentifier = QStringLiteral("bill_flag_setting") },
        parent)
    , _flag(initialFlag.value_or(0))
    , _billType(billType)
    , _onChanged(std::move(onChanged))
{
    // The trailing box must already be in this row's child tree here, because refresh() uses the
    // pointer.
    _label = findChild<QLabel *>(QStringLiteral("bill_flag_setting_label"));
    QPointer self = this;
    setOnTap([self] {
        if (self)
            fireAndForget(self->_openBillFlagDialog(), "BillFlagSettingWidget.open");
    });
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    refresh();
}

QString BillFlagSettingWidget::labelOf(int flag)
{
    // Bit 0 and bit 1 are tested separately: 1 gives the first label, 2 the second, 3 the combined
    // one. Higher bits are ignored, so 4 reads like 0 and gives an empty string.
    const bool notCount = flag & 1;
    const bool notBudget = flag & 2;
    if (notCount && notBudget)
        return S::bill_flag_both();
    if (notCount)
        return S::bill_flag_not_count();
    if (notBudget)
        return S::bill_flag_not_budget();
    return QString();
}

void BillFlagSettingWidget::refresh()
{
    const QString text = labelOf(_flag);
    _label->setText(text);
    _label->setVisible(!text.isEmpty());
}

void BillFlagSettingWidget::onResult(bool enabled, int flag)
{
    // A report with `enabled` false leaves the row's own flag and label as they were.
    if (enabled && flag != _flag) {
        _flag = flag;
        refresh();
    }
    // Outside the condition above, so the owner also hears reports that changed nothing here, with
    // the reported flag and not the stored one.
    if (_onChanged)
        _onChanged(enabled, flag);
}

QCoro::Task<> BillFlagSettingWidget::_openBillFlagDialog()
{
    QPointer self = this;
    auto shown = BillFlagDialog::show(this, _flag, _billType, [self](bool enabled, int flag) {
        if (self)
            self->onResult(enabled, flag);
    });
    co_await std::move(shown);
}
