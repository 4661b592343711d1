#include "ui/asset/debtloan/submit_loan_page.h"
#include "core/routes/route_names.h"

#include "common/json/json.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_image_row.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dv_process_button.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QDate>

namespace {
constexpr int kDebtNameMax = 30;
constexpr const char *kLoanDateForm = "yyyy-MM-dd";

std::optional<QDateTime> loanDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(*text, QString::fromLatin1(kLoanDateForm));
    if (!d.isValid())
        return std::nullopt;
    return d.startOfDay();
}
} // namespace

SubmitLoanPage::SubmitLoanPage(int assetSType, std::optional<Asset> editAsset, QWidget *parent)
    : AssetFormFrame(QString(), QStringLiteral("submit_loan_page"), parent)
    , _stype(assetSType)
    , _edit(std::move(editAsset))
    , _presenter(new SubmitLoanPresenterImpl(this))
{
    _rows = new DebtFormRows(this, false);
    _name = new TextEditingController(_edit ? _edit->name : QString(), this);
    _money = new TextEditingController(QString(), this);
    _remark = new TextEditingController(QString(), this);
    if (_edit) {
        _incount = _edit->incount == 1;
        if (_edit->loanInfo) {
            if (const auto d = loanDate(_edit->loanInfo->startdate))
                _rows->date = *d;
            _rows->endDate = loanDate(_edit->loanInfo->enddate);
        }
    }
    const QDate today = QDate::currentDate();
    _rows->minDate = QDate(1990, 1, 1).startOfDay();
    _rows->maxDate = QDate(today.year(), today.month(), 1).addMonths(1).startOfDay();
    QDateTime endMax = QDate(today.year() + 30, 12, 31).startOfDay();
    if (_rows->endDate && *_rows->endDate > endMax)
        endMax = *_rows->endDate;
    _rows->endMax = endMax;
    setTitle(titleText());

    OptionEditItemOptions name;
    name.hint = S::common_click_to_input();
    name.maxLength = kDebtNameMax;
    _nameRow = makeAssetEditRow(S::title_debtloan_name(), _name, QStringLiteral("debt_name_input"), name);
    addRow(_nameRow);
    if (!isEdit()) {
        _moneyRow = makeDebtMoneyRow(S::title_debtloan_money(), _money, QStringLiteral("debt_money_input"));
        addRow(_moneyRow);
        addRow(makeDebtRemarkRow(_remark));
        _images
            = new AssetFormImageRow(this, S::title_debtloan_add_image(), QStringLiteral("debt_image_row"));
        addGap();
        _rows->addBookRow();
        _rows->addAccountRow(isDebt() ? S::title_debt_account() : S::title_loan_account(),
            isDebt() ? S::hint_debt_account() : S::hint_loan_account());
    }
    addGap();
    _rows->addDateRow(S::title_debtloan_date(), QStringLiteral("debt_start_date_row"));
    _rows->addDateRow(S::title_pay_date(), QStringLiteral("debt_end_date_row"), true);
    addGap();
    QPointer self = this;
    addRow(makeAssetSwitchRow(isDebt() ? S::title_debt_incount() : S::title_loan_incount(),
        isDebt() ? S::hint_debt_incount() : S::hint_loan_incount(), QStringLiteral("debt_incount_row"),
        _incount, [self](bool on) {
            if (self)
                self->_incount = on;
        }).row);
    _save = addSaveButton(
        S::save_debtloan(),
        [self] {
            if (self)
                self->onSave();
        },
        QStringLiteral("debt_save_button"));
}

void SubmitLoanPage::show(QWidget *context, int assetSType, std::optional<Asset> editAsset)
{
    QVariantMap args { { QStringLiteral("stype"), assetSType } };
    if (editAsset)
        args.insert(QStringLiteral("asset"), QVariant::fromValue(*editAsset));
    showAssetFormRoute(context, Routes::kSubmitLoan, std::move(args));
}

bool SubmitLoanPage::isDebt() const
{
    return _edit ? _edit->stype == Asset::stypeDebt : _stype == Asset::stypeDebt;
}

QString SubmitLoanPage::titleText() const
{
    if (isEdit())
        return S::title_edit_debtloan();
    return isDebt() ? S::title_add_debt() : S::title_add_loan();
}

void SubmitLoanPage::onSave()
{
    if (_saving)
        return;
    const QString name = _name->text().trimmed();
    if (name.isEmpty() || name.size() > kDebtNameMax) {
        _nameRow->field()->setFocus();
        toast(name.isEmpty() ? S::alert_no_name()
                             : S::alert_name_to_large_x_prefix() + QString::number(kDebtNameMax)
                    + S::alert_name_to_large_x_suffix());
        return;
    }
    // A copy: the caller's record keeps its values until the server agrees.
    Asset record = _edit ? *_edit : Asset(SessionContext::instance().loginUserId());
    LoanInfo loan = _edit && _edit->loanInfo ? *_edit->loanInfo : LoanInfo();
    Json params = Json::object();
    params["bookid"] = _rows->book ? _rows->book->bookId : qint64(-1);
    if (!isEdit()) {
        record.type = Asset::typeDebtLoan;
        record.stype = _stype;
        const QString amount = _money->text().trimmed();
        if (const QString refusal = debtMoneyRefusal(amount, false); !refusal.isEmpty()) {
            _moneyRow->field()->setFocus();
            toast(refusal);
            return;
        }
        const double abs = std::fabs(DVMoneyFormatter::string2Double(amount));
        if (_images && !_images->isPrepared()) {
            toast(S::bill_image_is_uploading());
            return;
        }
        const double signedAmount = isDebt() ? -abs : abs;
        record.money = signedAmount;
        loan = LoanInfo();
        loan.money = signedAmount;
        const QString remark = _remark->text().trimmed();
        if (!remark.isEmpty())
            params["remark"] = remark.toStdString();
        if (_rows->account)
            params["accountId"] = _rows->account->assetId;
        // The uploaded keys as JSON text; "null" without images.
        const std::optional<QStringList> keys = _images ? _images->imageKeys() : std::nullopt;
        Json list = Json();
        if (keys) {
            list = Json::array();
            for (const QString &k : *keys)
                list.push_back(k.toStdString());
        }
        params["images"] = dumpJsonText(list).toStdString();
    }
    record.name = name;
    loan.startdate = _rows->date.date().toString(QString::fromLatin1(kLoanDateForm));
    loan.enddate = _rows->endDate
        ? std::optional<QString>(_rows->endDate->date().toString(QString::fromLatin1(kLoanDateForm)))
        : std::nullopt;
    record.loanInfo = loan;
    record.incount = _incount ? 1 : 0;
    fireAndForget(save(std::move(record), std::move(params)), "debt submit");
}

QCoro::Task<> SubmitLoanPage::save(Asset record, Json params)
{
    QPointer self = this;
    _saving = true;
    _save->setProcessing(true);
    const std::optional<Book> book = _rows->book;
    const Done done = co_await _presenter->submit(
        book.value_or(Book()), std::move(record), std::move(params), _rows->account);
    if (!self)
        co_return;
    if (done) {
        closeAssetForm(this);
        co_return;
    }
    // A table failure was said by the write; saving again stores the
    // server's reply without sending it again.
    _saving = false;
    _save->setProcessing(false);
}
