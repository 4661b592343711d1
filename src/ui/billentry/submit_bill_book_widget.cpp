#include "ui/billentry/submit_bill_book_widget.h"

#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/billentry/chips/add_bill_action_chip.h"

#include <QHBoxLayout>

SubmitBillBookWidget::SubmitBillBookWidget(int margin, std::function<void()> onChoose, QWidget *parent)
    : QWidget(parent)
    , _onChoose(std::move(onChoose))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, margin, 0);
    _chip = new AddBillActionChip(
        QStringLiteral("book_picker"), S::book(),
        [this] {
            if (!_canChange) {
                toast(S::error_can_not_edit_baoxiaoed_bill_book());
                return;
            }
            if (_onChoose)
                _onChoose();
        },
        this);
    row->addWidget(_chip);
}

void SubmitBillBookWidget::setState(bool signedIn, const Book &book, bool canChange)
{
    setVisible(signedIn);
    _canChange = canChange;
    const QString name = book.name.value_or(QString()).isEmpty() ? S::book() : *book.name;
    _chip->setLabel(name, S::a11y_book_entry_button() + name);
}
