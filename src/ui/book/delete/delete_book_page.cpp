/*
 * Shows a book's name and bill count, and lets the button delete the book only once a check result
 * is there and reports nothing unresolved. The count and the check are requested side by side
 * after construction, and each redraws through refresh() when it returns. A click reads the stored
 * check and then toasts, shakes the warning or opens the code dialog, whose confirmation runs
 * _executeDelete. The page may be destroyed during an await, so the coroutines test a QPointer
 * before touching members again.
 */
#include "ui/book/delete/delete_book_page.h"

#include "core/async/fire_and_forget.h"
#include "core/book/book_page_rules.h"
#include "core/book/book_reads_presenter.h"
#include "core/book/book_writes.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

DeleteBookPage::DeleteBookPage(Book book, QWidget *parent)
    : AssetFormFrame(S::title_book_delete(), QStringLiteral("delete_book_page"), parent)
    , _book(std::move(book))
    , _presenter(new BookReadsPresenter(this))
{
    QPointer<DeleteBookPage> self = this;
    addGap();
    AssetValueRow name
        = makeAssetValueRow(S::book_delete_name(), QString(), QStringLiteral("delete_book_name"), {});
    name.set(_book.name.value_or(QString()));
    name.arrow->hide();
    addRow(name.row);
    _countRow = makeAssetValueRow(S::delete_bill_count(), QString(), QStringLiteral("delete_book_count"), {});
    _countRow.arrow->hide();
    addRow(_countRow.row);
    addGap();
    _warning = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Error));
    _warning->setWordWrap(true);
    _warning->setObjectName(QStringLiteral("delete_book_warning"));
    addRow(_warning);
    ProcessButtonOptions o;
    o.color = ColorRole::Error;
    o.semanticsIdentifier = QStringLiteral("delete_book_confirm");
    o.onPressed = [self] {
        if (self)
            self->_onDeleteClick();
    };
    addGap();
    _button = new ProcessButton(S::book_delete_confirm(), o);
    addRow(_button);
    refresh();
    // Queued, so that the requests start from the event loop after construction; the page as
    // context object drops the timer if the page goes first.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        fireAndForget(self->_loadBillCount(), "book bill count");
        fireAndForget(self->_runDeleteCheck(), "book delete check");
    });
}

void DeleteBookPage::refresh()
{
    // The ellipsis stands until the count returns, so that the initial 0 is not read as a result.
    _countRow.set(_counting ? QStringLiteral("…") : QString::number(_count));
    const std::optional<QString> message = BookPageRules::unresolvedMessage(_check);
    _warning->setVisible(message.has_value());
    _warning->setText(message.value_or(QString()));
    _button->setProcessing(_busy);
}

QCoro::Task<> DeleteBookPage::_loadBillCount()
{
    QPointer<DeleteBookPage> self = this;
    const Result<int> count = co_await _presenter->countBills(_book.bookId);
    if (!self)
        co_return;
    // The count is for display: a failure shows 0, and _onDeleteClick does not consult it.
    _count = count ? count.value() : 0;
    _counting = false;
    refresh();
}

QCoro::Task<> DeleteBookPage::_runDeleteCheck()
{
    QPointer<DeleteBookPage> self = this;
    const Result<BookDeleteCheckResult> r = co_await _presenter->deleteCheck(_book.bookId);
    if (!self)
        co_return;
    if (r)
        _check = r.value();
    refresh();
}

void DeleteBookPage::_onDeleteClick()
{
    if (_busy)
        return;
    // An empty check means that it is still running or has failed, and neither counts as a pass.
    if (!_check) {
        toast(S::network_error_retry());
        return;
    }
    if (_check->ownerHasUnresolved || _check->memberHasUnresolved) {
        _shakeWarning();
        return;
    }
    QPointer<DeleteBookPage> self = this;
    showConfirmCodeDialogV2(this, [self] {
        if (self)
            fireAndForget(self->_executeDelete(), "book delete");
    });
}

void DeleteBookPage::_shakeWarning()
{
    // A tap during a shake starts it again from its beginning.
    for (auto *running : findChildren<QVariantAnimation *>(QStringLiteral("delete_book_shake")))
        running->deleteLater();
    QPointer<DeleteBookPage> self = this;
    QVariantAnimation *a = Animations::run(this, 0, 1, 500, QEasingCurve::Linear, [self](double t) {
        if (!self)
            return;
        self->_shake = BookPageRules::shakeOffsetAt(t);
        const int dx = int(std::lround(self->_shake));
        // The label moves by its margins, since the layout owns its position. One side grows while
        // the other stays at 10: an offset of 6 gives 16 left and 10 right, -6 gives 10 left and
        // 16 right.
        self->_warning->setContentsMargins(std::max(0, dx) + 10, 0, std::max(0, -dx) + 10, 0);
    });
    // The name is how the next tap finds this animation in the loop above.
    if (a)
        a->setObjectName(QStringLiteral("delete_book_shake"));
}

QCoro::Task<> DeleteBookPage::_executeDelete()
{
    // Tested here as well as on the click, because the confirmation arrives later and the method
    // is public.
    if (_busy)
        co_return;
    QPointer<DeleteBookPage> self = this;
    _busy = true;
    refresh();
    const Done done = co_await BookWrites::deleteBook(_book.bookId);
    if (!self)
        co_return;
    _busy = false;
    refresh();
    if (done)
        closeRouteOf(this);
}
