/*
 * Collects a book and two days, then requests a clear of the bills between them. Row taps open the
 * book or date picker, and the picked values pass through setBook, setStart or setEnd, which store
 * them and redraw the rows. The button leads to _showConfirmDialog, whose checks must pass before
 * the code dialog opens, and its confirmation starts _startClear. _busy spans the request and
 * holds off a second one. The coroutines keep a QPointer to the page, since it may be gone when an
 * await returns.
 */
#include "ui/book/clear/clear_book_page.h"

#include "core/async/fire_and_forget.h"
#include "core/book/book_list_presenter.h"
#include "core/book/book_writes.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/book/book_sheets.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QPointer>

ClearBookPage::ClearBookPage(std::optional<Book> book, QWidget *parent)
    : AssetFormFrame(S::book_clear_title(), QStringLiteral("clear_book_page"), parent)
    , _signedIn(SessionContext::instance().signedIn())
{
    // A book of another owner is dropped without a message, so the row starts empty and a book has
    // to be picked.
    if (book && book->isBookOwner(SessionContext::instance().loginUserId()))
        _book = book;
    QPointer<ClearBookPage> self = this;
    addGap();
    // Signed out, the book row is not built and _bookRow.row stays null, which refreshRows tests
    // before using it.
    if (_signedIn) {
        _bookRow
            = makeAssetValueRow(S::title_clear_book(), QString(), QStringLiteral("clear_book_book"), [self] {
                  if (self)
                      fireAndForget(self->_chooseBook(), "clear book choice");
              });
        addRow(_bookRow.row);
    }
    _startRow = makeAssetValueRow(
        S::title_clear_book_start(), QString(), QStringLiteral("clear_book_start"), [self] {
            if (self)
                fireAndForget(self->_showDatePicker(true), "clear start date");
        });
    addRow(_startRow.row);
    _endRow
        = makeAssetValueRow(S::title_clear_book_end(), QString(), QStringLiteral("clear_book_end"), [self] {
              if (self)
                  fireAndForget(self->_showDatePicker(false), "clear end date");
          });
    addRow(_endRow.row);
    addGap();
    auto *tips = themedLabel(
        S::clear_book_tips(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2));
    tips->setWordWrap(true);
    tips->setObjectName(QStringLiteral("clear_book_tips"));
    addRow(tips);
    addGap();
    _button = DVBtnV2::danger(S::start_clear_book(), [self] {
        if (self && !self->_busy)
            self->_showConfirmDialog();
    });
    _button->setObjectName(QStringLiteral("clear_book_start_button"));
    _button->setAccessibleName(QStringLiteral("clear_book_start_button"));
    addRow(_button);
    refreshRows();
}

void ClearBookPage::refreshRows()
{
    const auto show = [](const AssetValueRow &row, const QString &text) {
        row.set(text);
        // An empty value takes the weak colour on its arrow.
        row.arrow->setEnabled(!text.isEmpty());
    };
    if (_bookRow.row)
        show(_bookRow, _book ? _book->name.value_or(QString()) : QString());
    show(_startRow, _start ? format2Date(QDateTime(*_start, QTime(0, 0))) : QString());
    show(_endRow, _end ? format2Date(QDateTime(*_end, QTime(0, 0))) : QString());
    _button->setLoading(_busy);
}

void ClearBookPage::setBook(Book book)
{
    _book = std::move(book);
    refreshRows();
}

void ClearBookPage::setStart(QDate day)
{
    // Equal days pass and give a range of one day: with an end on the 10th, a start on the 10th is
    // stored and one on the 11th is refused.
    if (_end && *_end < day) {
        toast(S::error_end_date_before_start_date());
        return;
    }
    _start = day;
    refreshRows();
}

void ClearBookPage::setEnd(QDate day)
{
    // The mirror of the test in setStart: with a start on the 10th, an end on the 9th is refused.
    if (_start && *_start > day) {
        toast(S::error_end_date_before_start_date());
        return;
    }
    _end = day;
    refreshRows();
}

QCoro::Task<> ClearBookPage::_chooseBook()
{
    QPointer<ClearBookPage> self = this;
    const QString title = S::title_choose_book_to_clear();
    auto picking = pickBook(this, title, BookVisibility::kAll, _book ? _book->bookId : 0);
    const std::optional<Book> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    // Only the creator clears a book; a shared one stays unchosen.
    if (!picked->isBookOwner(SessionContext::instance().loginUserId())) {
        toast(S::error_only_book_owner_can_clear());
        co_return;
    }
    setBook(*picked);
}

QCoro::Task<> ClearBookPage::_showDatePicker(bool start)
{
    QPointer<ClearBookPage> self = this;
    // The picker opens on the day already set, or on today for a first choice.
    const std::optional<QDate> current = start ? _start : _end;
    DatePickerSheetV2::Options o;
    o.initialDate = QDateTime(current.value_or(QDate::currentDate()), QTime(0, 0));
    o.showTime = false;
    o.onConfirm = [self, start](const QDateTime &d) {
        if (!self)
            return;
        if (start)
            self->setStart(d.date());
        else
            self->setEnd(d.date());
    };
    co_await showDatePickerSheetV2(this, std::move(o));
}

void ClearBookPage::_showConfirmDialog()
{
    if (_signedIn && !_book) {
        toast(S::error_choose_book_to_clear());
        return;
    }
    // Tested again here because setBook is public and stores a book without looking at its owner.
    if (_book && !_book->isBookOwner(SessionContext::instance().loginUserId())) {
        toast(S::error_only_book_owner_can_clear());
        return;
    }
    if (!_start || !_end) {
        toast(S::error_choose_date_range());
        return;
    }
    QPointer<ClearBookPage> self = this;
    showConfirmCodeDialogV2(this, [self] {
        if (self)
            fireAndForget(self->_startClear(), "clear book");
    });
}

QCoro::Task<> ClearBookPage::_startClear()
{
    // These conditions are tested again because the method can be called without the dialog; the
    // date test also guards the dereferences below.
    if (_busy || !_start || !_end)
        co_return;
    QPointer<ClearBookPage> self = this;
    _busy = true;
    refreshRows();
    // Without a chosen book, as when signed out, the request carries -1 and an empty name.
    const qint64 bookId = _book ? _book->bookId : -1;
    const QString name = _book ? _book->name.value_or(QString()) : QString();
    // Each day is sent as its local noon: a range from 1 to 3 May becomes 12:00 on the 1st and
    // 12:00 on the 3rd.
    const qint64 start = QDateTime(*_start, QTime(12, 0)).toSecsSinceEpoch();
    const qint64 end = QDateTime(*_end, QTime(12, 0)).toSecsSinceEpoch();
    const Result<int> cleared = co_await BookWrites::clear(bookId, name, start, end);
    if (!self)
        co_return;
    // Reset on failure too, so that the button can be used again.
    _busy = false;
    refreshRows();
    // Only success closes the page; after a failure the book and the days stay for another try.
    if (cleared)
        closeRouteOf(this);
}
