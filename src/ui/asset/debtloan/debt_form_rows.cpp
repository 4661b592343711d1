/*
 * Builds the book, account and date rows of a debt form and keeps what is chosen in them. The
 * public fields are the state: a tap starts a pick coroutine, which opens a sheet, stores the
 * choice in its field and calls refresh to write the row texts. Code that sets a field directly
 * has to call refresh itself before the row shows it. The free functions at the end make the money
 * and remark rows and check a money text.
 */
#include "ui/asset/debtloan/debt_form_rows.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "utils/form_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <memory>

// Being a child of the form, this object is deleted with it, so _form needs no guard of its own.
// Book and date start with current values; account and end date start empty.
DebtFormRows::DebtFormRows(AssetFormFrame *form, bool withTimeOfDay)
    : QObject(form)
    , book(BookManager::instance().currentBook())
    , date(QDateTime::currentDateTime())
    , withTime(withTimeOfDay)
    , _form(form)
{
}

AssetValueRow DebtFormRows::addBookRow()
{
    QPointer self = this;
    _bookRow = makeAssetValueRow(S::title_which_book(), QString(), QStringLiteral("debt_book_row"), [self] {
        if (self)
            fireAndForget(self->pickBook(), "debt book");
    });
    _form->addRow(_bookRow.row);
    refresh();
    return _bookRow;
}

AssetValueRow DebtFormRows::addAccountRow(const QString &title, const QString &hint)
{
    QPointer self = this;
    _accountRow = makeAssetValueRow(title, hint, QStringLiteral("debt_account_row"), [self] {
        if (self)
            fireAndForget(self->pickAccount(), "debt account");
    });
    _form->addRow(_accountRow.row);
    refresh();
    return _accountRow;
}

// One start row and one end row are kept. The end flag picks the member, and a second call with
// the same flag takes over as the row that refresh updates.
AssetValueRow DebtFormRows::addDateRow(const QString &title, const QString &identifier, bool end)
{
    QPointer self = this;
    AssetValueRow row = makeAssetValueRow(title, QString(), identifier, [self, end] {
        if (self)
            fireAndForget(self->pickDate(end), "debt date");
    });
    (end ? _endRow : _dateRow) = row;
    _form->addRow(row.row);
    refresh();
    return row;
}

QString DebtFormRows::timeText(const QDateTime &t) const
{
    return t.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

// A row that was not added has a null row pointer and is skipped, so this can run after each
// addition. The flag passed with account and end date is true while nothing is chosen.
void DebtFormRows::refresh()
{
    if (_bookRow.row) {
        const QString name = book && book->name ? *book->name : QString();
        _bookRow.set(name.isEmpty() ? S::common_to_select() : name);
    }
    if (_accountRow.row)
        _accountRow.set(account ? account->name : S::common_to_select(), !account);
    if (_dateRow.row)
        _dateRow.set(timeText(date));
    if (_endRow.row)
        _endRow.set(endDate ? timeText(*endDate) : S::common_to_select(), !endDate);
}

QCoro::Task<> DebtFormRows::pickBook()
{
    QPointer self = this;
    // -1 stands for no current book.
    const std::optional<qint64> id = co_await chooseBookInSheet(_form, book ? book->bookId : -1);
    if (!self || !id)
        co_return;
    // The sheet gives just an id, so the record is read here. A failed read or a missing book
    // keeps the previous choice.
    const Result<std::optional<Book>> picked = co_await LocalRecords::book(*id);
    if (!self || !picked || !picked.value())
        co_return;
    book = picked.value();
    refresh();
}

QCoro::Task<> DebtFormRows::pickAccount()
{
    QPointer self = this;
    const auto chosen
        = co_await chooseAssetInSheet(_form, S::choose_asset(), true, account ? account->assetId : -1);
    // Leaving the sheet without a choice keeps the account as it was.
    if (!self || !chosen)
        co_return;
    account = *chosen;
    refresh();
}

QCoro::Task<> DebtFormRows::pickDate(bool end)
{
    QPointer self = this;
    DatePickerSheetV2::Options o;
    o.initialDate = end ? endDate.value_or(QDateTime::currentDateTime()) : date;
    // The time of day is offered for the start date alone, and just in forms that show it.
    o.showTime = withTime && !end;
    o.minDate = end ? minDate : minDate;
    o.maxDate = end ? endMax : maxDate;
    // The field changes on confirmation, not when the sheet closes, so a dismissed sheet leaves
    // the old date.
    o.onConfirm = [self, end](const QDateTime &d) {
        if (!self)
            return;
        if (end)
            self->endDate = d;
        else
            self->date = d;
        self->refresh();
    };
    co_await showDatePickerSheetV2(_form, std::move(o));
}

// An empty result means the amount is accepted. The text is expected to be trimmed by the caller.
QString debtMoneyRefusal(const QString &trimmed, bool allowZero)
{
    const std::optional<QString> refusal = validateMoneyAmount(trimmed, allowZero);
    return refusal.value_or(QString());
}

OptionEditItem *makeDebtMoneyRow(
    const QString &title, TextEditingController *money, const QString &identifier)
{
    OptionEditItemOptions o;
    o.isMoney = true;
    o.hint = DVMoneyFormatter::getEmptyMoneyHint();
    return makeAssetEditRow(title, money, identifier, o);
}

OptionEditItem *makeDebtRemarkRow(TextEditingController *remark)
{
    OptionEditItemOptions o;
    o.hint = S::common_click_to_input();
    o.maxLength = 500;
    return makeAssetEditRow(S::bill_remark_title(), remark, QStringLiteral("debt_remark_input"), o);
}
