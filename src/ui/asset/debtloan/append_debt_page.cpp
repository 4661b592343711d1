/*
 * A form that either adds an amount to an existing debt or loan, or edits a bill already recorded
 * there. A bill given to the constructor selects editing, and its values fill the fields at once
 * while its two accounts are read afterwards. Saving goes from onSave, which checks the input, to
 * save, which hands everything to the presenter and closes the form on success.
 */
#include "ui/asset/debtloan/append_debt_page.h"

#include "common/json/json.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_image_row.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dv_process_button.h"
#include "utils/money/dv_money_formatter.h"

AppendDebtPage::AppendDebtPage(std::optional<Asset> account, std::optional<Bill> bill, QWidget *parent)
    : AssetFormFrame(QString(), QStringLiteral("append_debt_page"), parent)
    , _current(std::move(account))
    , _bill(std::move(bill))
    , _presenter(new AppendDebtPresenterImpl(this))
{
    _rows = new DebtFormRows(this, UserApiConfigs::isBillTimeOpen());
    _name = new TextEditingController(_current ? _current->name : QString(), this);
    _money = new TextEditingController(QString(), this);
    _remark = new TextEditingController(QString(), this);
    // Only values held in the bill itself can be filled in here. The account names need a read and
    // follow in loadAccounts.
    if (_bill) {
        _money->setText(doubleToText(_bill->money));
        _remark->setText(_bill->remark.value_or(QString()));
        _rows->date = QDateTime::fromSecsSinceEpoch(_bill->time);
        // The bill's own book until the user picks another.
        Book own(_bill->bookId, SessionContext::instance().loginUserId());
        own.name = _bill->bookName;
        _rows->book = own;
    }
    setTitle(titleText());
    OptionEditItemOptions name;
    // The account is settled by whoever opened the form, so its name is shown but cannot be
    // edited.
    name.enabled = false;
    addRow(makeAssetEditRow(S::title_debtloan_name(), _name, QStringLiteral("debt_name_input"), name));
    _moneyRow = makeDebtMoneyRow(S::title_debtloan_money(), _money, QStringLiteral("debt_money_input"));
    addRow(_moneyRow);
    addRow(makeDebtRemarkRow(_remark));
    std::optional<QList<FileItemPtr>> images;
    if (_bill && _bill->images && !_bill->images->isEmpty())
        images = AssetFormImageRow::uploadedItems(*_bill->images);
    _images = new AssetFormImageRow(this, S::bill_image_title(), QStringLiteral("debt_image_row"), images);
    addGap();
    _rows->addBookRow();
    _rows->addAccountRow(isDebt() ? S::title_debt_account() : S::title_loan_account(),
        isDebt() ? S::hint_debt_account() : S::hint_loan_account());
    _rows->addDateRow(S::title_debtloan_date(), QStringLiteral("debt_date_row"));
    QPointer self = this;
    _save = addSaveButton(
        S::save_debtloan(),
        [self] {
            if (self)
                self->onSave();
        },
        QStringLiteral("debt_save_button"));
    // Started last, because loadAccounts writes to the name field and the rows created above.
    if (_bill)
        fireAndForget(loadAccounts(), "append debt accounts");
}

// The bill's type comes first: while editing, _current may still be empty when the constructor
// asks for titles and hints. With neither bill nor account the answer is false, so the loan texts
// appear.
bool AppendDebtPage::isDebt() const
{
    if (_bill)
        return _bill->type == Bill::DebtBorrow;
    return _current && _current->stype == Asset::stypeDebt;
}

QString AppendDebtPage::titleText() const
{
    if (isEdit())
        return S::title_edit_debtloan_bill();
    return isDebt() ? S::title_append_debt() : S::title_append_loan();
}

// Runs only with a bill, which it dereferences without asking. If the current account cannot be
// read the form stays as it is; if just the other account is missing, its row is left empty.
QCoro::Task<> AppendDebtPage::loadAccounts()
{
    QPointer self = this;
    const Result<std::optional<Asset>> about = co_await LocalRecords::account(_bill->getDebtAboutAssetId());
    if (!self)
        co_return;
    const Result<std::optional<Asset>> current
        = co_await LocalRecords::account(_bill->getDebtCurrentAssetId());
    if (!self || !current || !current.value())
        co_return;
    _current = current.value();
    _rows->account = about ? about.value() : std::nullopt;
    _name->setText(current.value()->name);
    _rows->refresh();
}

void AppendDebtPage::onSave()
{
    // Stops a second tap from storing the amount twice while the first save is still running.
    if (_saving)
        return;
    // save() sends the image keys, so the uploads have to be finished before it starts.
    if (!_images->isPrepared()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    const QString amount = _money->text().trimmed();
    if (const QString refusal = debtMoneyRefusal(amount, false); !refusal.isEmpty()) {
        _moneyRow->field()->setFocus();
        toast(refusal);
        return;
    }
    fireAndForget(save(), "append debt save");
}

QCoro::Task<> AppendDebtPage::save()
{
    QPointer self = this;
    _saving = true;
    _save->setProcessing(true);
    const double amount = DVMoneyFormatter::string2Double(_money->text().trimmed());
    const QString remark = _remark->text().trimmed();
    const qint64 time = _rows->date.toSecsSinceEpoch();
    // With no book chosen, a default-constructed one is passed to the presenter.
    const Book book = _rows->book.value_or(Book());
    Done done = Failure {};
    // An edit passes the old bill along, while a new bill needs its type worked out from the
    // account: borrowing for a debt, lending otherwise.
    if (_bill)
        done = co_await _presenter->saveEditBill(
            book, *_bill, _current, _rows->account, remark, amount, time, _images->imageKeys());
    else
        done = co_await _presenter->saveAppendBill(book, _current, _rows->account,
            isDebt() ? Bill::DebtBorrow : Bill::DebtLend, remark, amount, time, _images->imageKeys());
    if (!self)
        co_return;
    if (done) {
        closeAssetForm(this);
        co_return;
    }
    // Reached only on failure. The entries stay in the form and the button works again for another
    // try; after a success _saving stays set while the form closes.
    _saving = false;
    _save->setProcessing(false);
}
