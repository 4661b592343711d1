#include "ui/asset/debtloan/pay_debt_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_image_row.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"
#include "utils/money/dv_money_formatter.h"

#include <QLabel>
#include <QTimer>

#include <cmath>

PayDebtPage::PayDebtPage(Asset account, QWidget *parent)
    : AssetFormFrame(QString(), QStringLiteral("pay_debt_page"), parent)
    , _current(std::move(account))
    , _presenter(new PayDebtPresenterImpl(this))
{
    _rows = new DebtFormRows(this, UserApiConfigs::isBillTimeOpen());
    _name = new TextEditingController(_current.name, this);
    _money = new TextEditingController(QString(), this);
    _interest = new TextEditingController(QString(), this);
    _remark = new TextEditingController(QString(), this);
    setTitle(titleText());
    OptionEditItemOptions name;
    name.enabled = false;
    addRow(makeAssetEditRow(S::title_debtloan_name(), _name, QStringLiteral("debt_name_input"), name));
    _moneyRow = makeDebtMoneyRow(S::title_pay_money(), _money, QStringLiteral("debt_money_input"));
    addRow(_moneyRow);
    _hint = themedLabel(isDebt() ? S::msg_has_lixi_for_debt() : S::msg_has_lixi_for_loan(),
        textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    _hint->setObjectName(QStringLiteral("debt_overpay_hint"));
    _hint->setWordWrap(true);
    _hint->hide();
    addRow(_hint);
    _interestRow = makeDebtMoneyRow(isDebt() ? S::title_lixi_outcome_money() : S::title_lixi_income_money(),
        _interest, QStringLiteral("debt_interest_input"));
    addRow(_interestRow);
    addRow(makeDebtRemarkRow(_remark));
    _images = new AssetFormImageRow(this, isDebt() ? S::title_debt_pay_image() : S::title_loan_pay_image(),
        QStringLiteral("debt_image_row"));
    addGap();
    _rows->addBookRow();
    _rows->addAccountRow(isDebt() ? S::title_pay_debt_account() : S::title_pay_loa_account(),
        isDebt() ? S::hint_pay_debt_account() : S::hint_pay_loan_account());
    _rows->addDateRow(
        isDebt() ? S::title_pay_debt_date() : S::title_pay_loan_date(), QStringLiteral("debt_date_row"));
    QPointer self = this;
    _save = addSaveButton(
        S::common_save(),
        [self] {
            if (self)
                self->onSave();
        },
        QStringLiteral("debt_save_button"));
    connect(_money, &TextEditingController::changed, this, [this] { onMoneyChanged(); });
}

QString PayDebtPage::titleText() const
{
    return isDebt() ? S::title_pay_debt() : S::title_pay_loan();
}

void PayDebtPage::onMoneyChanged()
{
    const double paid = DVMoneyFormatter::string2Double(_money->text().trimmed());
    const PayDebtOverpaySplit split = splitPayDebtOverpay(paid, std::fabs(_current.money));
    if (split.overpay) {
        const double over = *split.overpay;
        const QString text = DVMoneyFormatter::format(over, true, false);
        if (_interest->text() != text)
            _interest->setText(text);
    }
    const bool wanted = split.overpay.has_value();
    if (wanted != _hintShown) {
        _hintShown = wanted;
        QPointer self = this;
        // After the frame in which the amount changed.
        QTimer::singleShot(0, this, [self, wanted] {
            if (self && self->_hintShown == wanted)
                self->_hint->setVisible(wanted);
        });
    }
}

void PayDebtPage::onSave()
{
    if (_saving)
        return;
    if (!_images->isPrepared()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    const QString amount = _money->text().trimmed();
    const QString interest = _interest->text().trimmed();
    if (amount.isEmpty() && interest.isEmpty()) {
        _moneyRow->field()->setFocus();
        toast(S::alert_no_money());
        return;
    }
    if (!amount.isEmpty()) {
        if (const QString refusal = debtMoneyRefusal(amount, true); !refusal.isEmpty()) {
            _moneyRow->field()->setFocus();
            toast(refusal);
            return;
        }
    }
    if (!interest.isEmpty()) {
        if (const QString refusal = debtMoneyRefusal(interest, true); !refusal.isEmpty()) {
            _interestRow->field()->setFocus();
            toast(refusal);
            return;
        }
    }
    const double paid = std::fabs(DVMoneyFormatter::string2Double(amount));
    const double lixi = std::fabs(DVMoneyFormatter::string2Double(interest));
    const double principal = splitPayDebtOverpay(paid, std::fabs(_current.money)).principal;
    if (principal <= 0 && lixi <= 0) {
        _moneyRow->field()->setFocus();
        toast(S::alert_no_money());
        return;
    }
    fireAndForget(save(principal, lixi), "pay debt save");
}

QCoro::Task<> PayDebtPage::save(double principal, double interest)
{
    QPointer self = this;
    _saving = true;
    _save->setProcessing(true);
    const Done done = co_await _presenter->savePayBill(_rows->book.value_or(Book()), _current, _rows->account,
        isDebt() ? Bill::DebtRepay : Bill::DebtReceive, _remark->text().trimmed(), principal, interest,
        _rows->date.toSecsSinceEpoch(), _images->imageKeys());
    if (!self)
        co_return;
    if (done) {
        closeAssetForm(this);
        co_return;
    }
    _saving = false;
    _save->setProcessing(false);
}
