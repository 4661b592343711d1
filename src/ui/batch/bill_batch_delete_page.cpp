/*
 * Shows a summary of the bills picked for a batch deletion and deletes them once the user has
 * typed a confirmation code. The constructor builds a two-page stack with a placeholder in front
 * and starts _initData(), which loads the plan from _selected, fills the labels and list, and then
 * reveals the body. The confirm button runs executeDelete(), which checks ownership and opens the
 * code dialog; that dialog's callback starts performDelete(). Both of these work on _plan, not on
 * _selected. The coroutines keep a QPointer to the page, because it may be destroyed while they
 * wait.
 */
#include "ui/batch/bill_batch_delete_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dovane_dialog.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace batch_delete_page {
// The value label may come in without a parent: the row adopts it here, and the caller keeps the
// pointer to set the text later. The spacer has stretch 1 and the value 2, so the value gets the
// larger part of the spare width before it wraps.
QWidget *infoRow(const QString &label, QLabel *value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(16, 8, 16, 8);
    auto *l = new QLabel(label, row);
    l->setFont(currentTheme().font(TextRole::BodyMedium));
    h->addWidget(l);
    h->addStretch(1);
    value->setParent(row);
    value->setFont(currentTheme().font(TextRole::BodyMedium));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(true);
    h->addWidget(value, 2);
    return row;
}

QLabel *header(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = currentTheme().font(TextRole::TitleSmall);
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(16, 12, 16, 8);
    return l;
}
} // namespace batch_delete_page

BillBatchDeletePage::BillBatchDeletePage(QList<Bill> bills, QWidget *parent)
    : QWidget(parent)
    , _selected(std::move(bills))
{
    setObjectName(QStringLiteral("bill_batch_delete_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::batch_delete();
    bar.withDivider = false;
    column->addWidget(DVAppBar::build(bar, this));

    auto *stackHost = new QWidget(this);
    // Index 0 is the placeholder and index 1 the body. _initData() switches by number, so the
    // order of the two addWidget() calls matters.
    _stack = new QStackedLayout(stackHost);
    auto *progress = new QLabel(QStringLiteral("…"), stackHost);
    progress->setObjectName(QStringLiteral("batch_delete_loading"));
    progress->setAlignment(Qt::AlignCenter);
    _stack->addWidget(progress);

    auto *body = new QWidget(stackHost);
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(12, 12, 12, 12);
    b->setSpacing(8);
    b->addWidget(batch_delete_page::header(S::batch_delete_statistics(), body));
    // Created without a parent because infoRow() reparents it.
    _books = new QLabel();
    _books->setObjectName(QStringLiteral("batch_delete_books"));
    b->addWidget(batch_delete_page::infoRow(S::batch_delete_books(), _books, body));
    _types = new QLabel();
    _types->setObjectName(QStringLiteral("batch_delete_types"));
    b->addWidget(batch_delete_page::infoRow(S::batch_delete_bill_types(), _types, body));
    _subBills = new QLabel();
    _subBills->setObjectName(QStringLiteral("batch_delete_sub_bills"));
    _subBillsRow = batch_delete_page::infoRow(S::batch_delete_related_sub_bill(), _subBills, body);
    b->addWidget(_subBillsRow);
    _listTitle = batch_delete_page::header(S::batch_bill_to_delete(), body);
    b->addWidget(_listTitle);
    _list = new QListView(body);
    _list->setObjectName(QStringLiteral("batch_delete_list"));
    // A view doesn't own its model or its delegate, so each gets a parent that deletes it: the
    // page for the model, the list for the delegate.
    _model = new PlainBillRowsModel({ .showDate = true, .fullDate = true, .actions = false }, this);
    _list->setModel(_model);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    b->addWidget(_list, 1);
    auto *warning = new QLabel(S::batch_delete_hint_1() + QStringLiteral("\n") + S::batch_delete_hint_2()
            + QStringLiteral("\n") + S::batch_delete_hint_3(),
        body);
    warning->setObjectName(QStringLiteral("batch_delete_warning"));
    warning->setWordWrap(true);
    warning->setContentsMargins(12, 10, 12, 10);
    warning->setFont(currentTheme().font(TextRole::BodySmall));
    QColor tint = themeColor(ColorRole::Error);
    tint.setAlphaF(0.1);
    // The palette's Window colour is painted behind the label only while auto fill is on; without
    // it the tint would not show.
    warning->setAutoFillBackground(true);
    QPalette pal = warning->palette();
    pal.setColor(QPalette::Window, tint);
    warning->setPalette(pal);
    b->addWidget(warning);
    _confirm = DVBtnV2::danger(S::batch_delete_confirm_title(), [this] { executeDelete(); });
    _confirm->setObjectName(QStringLiteral("batch_delete_confirm"));
    b->addWidget(_confirm);
    _stack->addWidget(body);
    column->addWidget(stackHost, 1);
    // Must stay last. A QCoro task starts running at once, up to its first suspension, so
    // _initData() may use the members before the constructor returns.
    fireAndForget(_initData(), "BillBatchDeletePage._initData");
}

// An id without an entry in bookNames still gets a place in the text. With bookIds 3 and 9 and a
// name for 3 only, the result is that name, the separator and the unknown-book text.
QString BillBatchDeletePage::bookNamesText(const BillBatchDeletePlan &plan)
{
    QStringList names;
    for (qint64 id : plan.bookIds)
        names << plan.bookNames.value(id, S::batch_delete_unknown_book());
    return names.join(QStringLiteral("、"));
}

QString BillBatchDeletePage::billTypeNamesText(const BillBatchDeletePlan &plan)
{
    QStringList names;
    for (int t : plan.types)
        names << Bill::getBillTitle(t, std::nullopt, -1, QString(), false);
    return names.join(QStringLiteral("、"));
}

// Closes on a later pass of the event loop. With nothing to delete, _initData() calls this while
// the constructor is still running, too early to look for the page's route. Having the page as the
// timer's context also drops the call if the page is destroyed first.
void BillBatchDeletePage::close(bool result)
{
    QPointer<BillBatchDeletePage> self = this;
    // The route may still be on its way onto the stack.
    QTimer::singleShot(0, this, [self, result] {
        if (self)
            closeRouteOf(self, result);
    });
}

QCoro::Task<> BillBatchDeletePage::_initData()
{
    QPointer<BillBatchDeletePage> self = this;
    // Tested before the first wait, so an empty batch never reaches load().
    if (BillBatchDeleteOperation::normalizeDeleteBills(_selected).isEmpty()) {
        toast(S::batch_select_to_delete());
        close(false);
        co_return;
    }
    const QString uid = SessionContext::instance().loginUserId();
    std::optional<BillBatchDeletePlan> plan = co_await BillBatchDeleteOperation::load(_selected, uid);
    // The page may have been destroyed during the load; from here on members are touched only if
    // it still exists.
    if (!self)
        co_return;
    if (!plan) {
        toast(S::common_operation_failed());
        close(false);
        co_return;
    }
    _plan = std::move(*plan);
    _books->setText(bookNamesText(_plan));
    _types->setText(billTypeNamesText(_plan));
    _subBills->setText(QString::number(_plan.subBillCount) + QStringLiteral(" ") + S::common_bi());
    // The count is set in either case, but with 0 sub-bills the whole row is hidden.
    _subBillsRow->setVisible(_plan.subBillCount > 0);
    _listTitle->setText(S::batch_bill_to_delete() + QStringLiteral("(") + QString::number(_plan.bills.size())
        + QStringLiteral(")"));
    _model->setBills(_plan.bills);
    // Cleared only after the plan and widgets are filled. On the two early exits it stays true, so
    // executeDelete() does nothing while the page waits to close.
    _loading = false;
    _stack->setCurrentIndex(1);
}

void BillBatchDeletePage::executeDelete()
{
    if (_loading || _deleting)
        return;
    // Checks the bills of the loaded plan against the user signed in at this moment, not the uid
    // that _initData() read earlier.
    if (!BillBatchDeleteOperation::ownsAll(_plan.bills, SessionContext::instance().loginUserId())) {
        toast(S::batch_cannot_delete_others());
        return;
    }
    QPointer<BillBatchDeletePage> self = this;
    ConfirmCodeDialogV2Options o;
    o.title = S::batch_delete_confirm_title();
    o.msgPrefix = S::batch_delete_irreversible();
    showConfirmCodeDialogV2(
        this,
        [self] {
            if (self)
                fireAndForget(self->performDelete(), "BillBatchDeletePage.performDelete");
        },
        o);
}

QCoro::Task<> BillBatchDeletePage::performDelete()
{
    // Tested again because executeDelete() looked at the flag before the dialog opened, and this
    // method is public. The flag is set before the first co_await, so a second call during the
    // deletion returns here.
    if (_deleting)
        co_return;
    _deleting = true;
    QPointer<BillBatchDeletePage> self = this;
    QPointer<Navigator> nav = Navigator::of(this);
    // Shared with the dialog's callback, which sets it to false. It lives on the heap so that it
    // stays valid for whichever of the callback and this coroutine ends last.
    auto open = std::make_shared<bool>(true);
    QPointer<Route> loading = showLoadingDialog(
        this, [open] { *open = false; }, false);
    const auto result = co_await BillBatchDeleteOperation::perform(_plan.bills);
    // Comes before the check of self: the loading dialog is a route of its own and has to go even
    // when the page is already destroyed. A dialog that has reported its closing is not removed a
    // second time.
    if (*open && loading && nav)
        nav->removeRoute(loading);
    if (!self)
        co_return;
    // Reset for each outcome, so that after a refusal or failure the page stays open and the user
    // can try again.
    _deleting = false;
    using O = BillBatchDeleteOperation::Outcome;
    switch (result.outcome) {
    case O::Deleted:
        toast(S::common_delete() + S::common_success());
        closeRouteOf(this, true);
        break;
    // Prefers the message that came with the result and uses the general failure text when it is
    // empty.
    case O::Refused:
        toast(result.message.isEmpty() ? S::common_operation_failed() : result.message);
        break;
    case O::NotSignedIn:
    case O::NotOwner:
        toast(result.message);
        break;
    case O::Failed:
        toast(S::common_operation_failed());
        break;
    }
}

void BillBatchDeletePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
}
