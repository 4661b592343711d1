/*
 * Shows one debt or loan as a header grid of figures, a bill list and a floating action bar, and
 * runs finishing and reopening. The page's copy of the account and the last loaded bills are its
 * shared state: the header is rebuilt from both, the bar from the account and the presenter's
 * finishing flag. Bus events either replace that copy or reload the bills from the local records.
 * Finishing goes through a confirm dialog and a date picker to _doFinish; reopening skips the
 * picker. Coroutines and delayed callbacks hold the page through a QPointer, because it may be
 * gone when they go on.
 */
#include "ui/asset/debtloan/debt_asset_detail_page.h"

#include "bean/billlist/range_bill_list_debt.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/asset_helper.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "utils/date_utils.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace debt_detail_page_detail {
// Paints just the rounded background. The figures are child widgets in _grid, so rebuildHeader can
// swap them without touching the card.
class HeaderCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(rect(), 10, 10);
    }
};
} // namespace debt_detail_page_detail

// Adds through Decimal::add because plain double sums drift: 0.1 + 0.2 gives 0.30000000000000004.
// On a debt, interest expenses of 12.5 and 0 beside a repayment of 100 give 12.5.
double debtInterestOf(const Asset &account, const QList<Bill> &bills)
{
    // A debt costs interest and a loan earns it, so the bill type to count depends on the account.
    // Whatever is not a debt is read as a loan.
    const int type = account.stype == Asset::stypeDebt ? Bill::InterestExpense : Bill::InterestIncome;
    double sum = 0;
    for (const Bill &b : bills)
        if (b.type == type && b.money > 0)
            sum = Decimal::add(sum, b.money);
    return sum;
}

// Six cells are always there; the start date, end date and finish date come on top, so the list
// has six to nine. A cell's position therefore shifts with the account's data.
std::vector<DebtHeaderCell> debtHeaderCells(const Asset &a, double interest)
{
    const bool debt = a.stype == Asset::stypeDebt;
    const bool loan = a.stype == Asset::stypeLoan;
    std::vector<DebtHeaderCell> cells;
    // The sign is dropped, as the caption already says who owes: a balance of -300 shows as 300.
    // The trailing true asks for the large font.
    cells.push_back({ debt ? S::title_debtloan_left_pay_amount()
            : loan         ? S::title_debtloan_left_get_amount()
                           : QStringLiteral("--"),
        formatMoney(std::fabs(a.getDebtLoanMoney())), true });
    // An account without loan details gets a default LoanInfo, so the lines below need no separate
    // null check; unset amounts then show as 0.
    const LoanInfo info = a.loanInfo.value_or(LoanInfo());
    cells.push_back({ S::title_debtloan_total_amount(), formatMoney(std::fabs(info.money.value_or(0))) });
    cells.push_back({ debt ? S::title_debt_payed_amount() : S::title_loan_payed_amount(),
        formatMoney(info.totalpay.value_or(0)) });
    cells.push_back({ S::title_debtloan_total_lixi(), formatMoney(interest) });
    // One test covers both an unset and an empty date. Past it the optional surely holds a value,
    // so it can be dereferenced.
    if (!info.startdate.value_or(QString()).isEmpty())
        cells.push_back({ S::title_debtloan_date(), *info.startdate });
    if (!info.enddate.value_or(QString()).isEmpty())
        cells.push_back({ S::title_pay_debt_date(), *info.enddate });
    cells.push_back({ S::debtloan_add_date(), time2Date(a.createtime) });
    cells.push_back({ debt ? S::title_debt_incount() : S::title_loan_incount(),
        a.incount == 1 ? S::common_yes() : S::common_no() });
    if (a.isFinished()) {
        // A missing finish time becomes 0, and anything below 1 shows as not set instead of as a
        // date at the epoch.
        const qint64 f = a.extra && a.extra->ftime ? *a.extra->ftime : 0;
        cells.push_back(
            { S::debtloan_finish_date(), f >= 1 ? time2Date(f) : S::common_not_set(), false, true });
    }
    return cells;
}

// Builds first and fills afterwards: rebuildHeader needs _grid, and the queued doRefresh needs
// _model. The action bar stays out of the column layout, since it floats over the page.
DebtAssetDetailPage::DebtAssetDetailPage(Asset asset, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _asset(std::move(asset))
    , _presenter(new DebtFinishPresenter(this))
{
    setObjectName(QStringLiteral("debt_asset_detail_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<DebtAssetDetailPage> self = this;
    DVAppBarOptions bar;
    bar.title = _asset.name;
    SimpleBarActionOptions edit;
    edit.title = S::common_edit();
    edit.semanticsIdentifier = QStringLiteral("debt_detail_edit");
    // The account is read at tap time, so editing starts from the copy last brought in by an
    // event, not from the one the page was opened with.
    bar.actions << DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                AssetHelper::gotoEdit(self, self->_asset);
        },
        edit);
    SimpleBarActionOptions del;
    del.title = S::common_delete();
    del.semanticsIdentifier = QStringLiteral("debt_detail_delete");
    bar.actions << DVAppBar::buildSimpleBarAction(
        [self] {
            // The inner callback runs later, after the deletion, and has to check the page again
            // before it closes the route.
            if (self)
                AssetHelper::deleteAsset(self, self->_asset, [self] {
                    if (self)
                        closeRouteOf(self);
                });
        },
        del);
    col->addWidget(DVAppBar::build(bar, this));
    auto *box = new QWidget(this);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(12, 12, 12, 0);
    _header = new debt_detail_page_detail::HeaderCard(box);
    _header->setObjectName(QStringLiteral("debt_detail_header"));
    _grid = new QGridLayout(_header);
    _grid->setContentsMargins(16, 12, 16, 12);
    _grid->setVerticalSpacing(10);
    bl->addWidget(_header);
    col->addWidget(box);
    _model = new BillListModel(std::make_unique<RangeBillListDebt>(_asset), this);
    BillItemOptions rowOptions;
    rowOptions.forAsset = true;
    rowOptions.fullDate = true;
    _model->setRowOptions(rowOptions);
    // Bill rows as on every account page: a tap opens the bill, a long press
    // starts the shared multi-select.
    auto *proxy = new BillBatchRowsProxy(this);
    proxy->setSourceModel(_model);
    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("debt_detail_bills"));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Qt's own selection is switched off because multi-select is kept in billBatchProvider,
    // outside the view.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->setAutoFillBackground(false);
    list->setItemDelegate(new BillListDelegate(list));
    list->setModel(proxy);
    new BillBatchListHook(list);
    // While multi-select is on, a tap must not open the bill. An index that yields no bill is
    // ignored.
    connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (billBatchProvider().state().isSelectionMode())
            return;
        if (const auto bill = billAtIndex(index))
            openBillRow(this, *bill);
    });
    // The selection state is not part of the model, so no dataChanged would repaint the rows; the
    // viewport is updated by hand. With the list as context object the connection ends when the
    // list is destroyed.
    connect(
        &billBatchProvider(), &BillBatchNotifier::stateChanged, list, [list] { list->viewport()->update(); });
    col->addWidget(list, 1);
    // Keeps 72 pixels free at the foot, where resizeEvent lays the bar, so that the last bills are
    // not hidden under it.
    col->addSpacing(72);
    rebuildHeader();
    rebuildBar();
    initState();
    // The first load waits for the event loop, so the constructor has returned before any of it
    // runs. Passing false leaves the loading to the caller.
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->doRefresh(), "debt detail load");
        });
}

// The counterpart of initState. It runs here, while this class's members still exist, and not in a
// base destructor.
DebtAssetDetailPage::~DebtAssetDetailPage()
{
    dispose();
}

// Two handlers serve six events: account events carry the new account and need no read, bill
// events only say that something changed and lead to a reload.
EventMap DebtAssetDetailPage::initEventBus()
{
    QPointer<DebtAssetDetailPage> self = this;
    const auto asset = [self](const QVariant &v) {
        if (!self || !v.canConvert<Asset>())
            return;
        const Asset next = v.value<Asset>();
        // The event is sent for other accounts too; without this test another account's figures
        // would take over the page.
        if (next.assetId != self->_asset.assetId)
            return;
        self->_asset = next;
        self->rebuildHeader();
        self->rebuildBar();
    };
    const auto reload = [self](const QVariant &) {
        // The load starts from the event loop and not inside the event's dispatch. The payload is
        // not looked at, so a bill of another account causes a reload as well.
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    fireAndForget(self->doRefresh(), "debt detail reload");
            });
    };
    return { { QStringLiteral("asset.submit"), asset },
        { QStringLiteral("asset.detail_change_single"), asset },
        { QStringLiteral("bill.on_sync_success"), reload }, { QStringLiteral("bill.add"), reload },
        { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload } };
}

// The page may be destroyed during the read, so self is tested before a member is touched again.
QCoro::Task<> DebtAssetDetailPage::doRefresh()
{
    QPointer<DebtAssetDetailPage> self = this;
    const Result<QList<Bill>> bills = co_await LocalRecords::billsOfAccount(_asset.assetId);
    if (!self || !bills)
        co_return; // a table failure (logged) keeps what is shown
    // _bills has to be set before rebuildHeader, which computes the interest from it.
    _bills = bills.value();
    _model->refresh(bills.value());
    rebuildHeader();
}

// takeAt hands over the layout item but leaves its widget alive under _header, so both are
// deleted; otherwise old cells would stay visible under the new ones.
void DebtAssetDetailPage::rebuildHeader()
{
    while (QLayoutItem *item = _grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The column count follows the size of the whole window, not of this page, and is chosen anew
    // at each rebuild.
    const QWidget *w = window();
    const QSizeF size(w ? w->size() : this->size());
    const int columns = Responsive::isTablet(size) || Responsive::isDesktop(size) ? 4 : 2;
    int i = 0;
    for (const DebtHeaderCell &cell : debtHeaderCells(_asset, debtInterestOf(_asset, _bills))) {
        auto *c = new QWidget(_header);
        c->setObjectName(QStringLiteral("debt_detail_cell_%1").arg(i));
        auto *v = new QVBoxLayout(c);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(themedLabel(cell.caption + (cell.tips ? QStringLiteral(" ⓘ") : QString()),
            textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint)));
        v->addWidget(themedLabel(cell.value, textStyleOf(TextRole::BodyLarge, cell.large ? 22 : 15, 700),
            textRoleColor(TextRole::BodyLarge)));
        if (cell.tips)
            c->setToolTip(S::debtloan_finish_date_hint());
        // Fills row by row: cell 5 lands in row 1, column 1 with four columns, and in row 2,
        // column 1 with two.
        _grid->addWidget(c, i / columns, i % columns);
        ++i;
    }
}

// Deletes the old bar with its items and makes a new one, so it must not be called straight from
// an item's onTap. The first call deletes a null pointer, which does nothing.
void DebtAssetDetailPage::rebuildBar()
{
    delete _bar;
    QPointer<DebtAssetDetailPage> self = this;
    QList<QWidget *> items;
    // Repaying and adding make sense just for an open account; a finished one keeps the single
    // pill that reopens it.
    if (!_asset.isFinished()) {
        FloatingPillActionItemV2::Options pay;
        pay.label = _isDebt() ? S::tranfser_credit_simple() : S::title_pay_loan();
        pay.highlighted = true;
        pay.semanticsIdentifier = QStringLiteral("debt_detail_pay");
        pay.onTap = [self] {
            if (!self)
                return;
            // Checked at tap time against the current account. With a balance of 0 there is
            // nothing to repay, so a toast replaces the form.
            if (self->_asset.money == 0) {
                toast(S::debgloan_has_cleared());
                return;
            }
            NamedRoutes::push(
                Routes::kPayDebt, { { QStringLiteral("asset"), QVariant::fromValue(self->_asset) } }, self);
        };
        FloatingPillActionItemV2::Options append;
        append.label = S::title_debtloan_append();
        append.highlighted = true;
        append.semanticsIdentifier = QStringLiteral("debt_detail_append");
        append.onTap = [self] {
            if (self)
                NamedRoutes::push(Routes::kAppendDebt,
                    { { QStringLiteral("asset"), QVariant::fromValue(self->_asset) } }, self);
        };
        items << new FloatingPillActionItemV2(pay) << new FloatingPillActionItemV2(append);
    }
    FloatingPillActionItemV2::Options finish;
    finish.label = _asset.isFinished() ? S::title_debtloan_finish_status() : S::title_debtloan_finish();
    // The flag is copied when the item is made, so the bar has to be rebuilt each time it changes,
    // as _doFinish does.
    finish.loading = _presenter->finishing;
    finish.semanticsIdentifier = QStringLiteral("debt_detail_finish");
    finish.onTap = [self] {
        // A tap during a running finish is dropped, or a second one could be started for the same
        // account.
        if (self && !self->_presenter->finishing)
            self->_beforeFinish();
    };
    items << new FloatingPillActionItemV2(finish);
    _bar = new FloatingPillActionBarV2(items, QMargins(16, 8, 16, 16), this);
    _bar->setObjectName(QStringLiteral("debt_detail_bar"));
    _bar->show();
    // The new bar has no geometry yet and no resize is due, so it is placed by hand. The handler
    // ignores its argument, which is why null will do.
    resizeEvent(nullptr);
}

void DebtAssetDetailPage::_beforeFinish()
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.cancelText = S::common_cancel();
    o.confirmText = S::common_confirm();
    QPointer<DebtAssetDetailPage> self = this;
    // Captured when the dialog opens, so confirming does what the dialog's text asked even if an
    // event has changed _asset in the meantime.
    const bool finished = _asset.isFinished();
    o.onConfirm = [self, finished] {
        if (!self)
            return;
        // No date means reopen; a date, which comes from the picker, means finish.
        if (finished)
            fireAndForget(self->_doFinish(std::nullopt), "debt reopen");
        else
            self->showFinishDatePicker();
    };
    auto *dialog = DVDialogV2::text(
        finished ? S::debtloan_cancel_finish_msg() : S::debtloan_finish_msg(), S::common_tips(), o);
    // The lambda is a coroutine, so the page and dialog are passed as parameters, which are copied
    // into the coroutine frame. Captures would live in the temporary lambda object, which is gone
    // before the coroutine resumes.
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("debt_finish_confirm"));
        }(this, dialog),
        "debt finish confirm");
}

// Just a confirmed date reaches _doFinish, so leaving the picker without confirming changes
// nothing. The page is handed to the coroutine as a parameter for the same reason as in
// _beforeFinish.
void DebtAssetDetailPage::showFinishDatePicker()
{
    QPointer<DebtAssetDetailPage> self = this;
    fireAndForget(
        [](QPointer<DebtAssetDetailPage> page) -> QCoro::Task<> {
            if (!page)
                co_return;
            std::function<QWidget *()> builder = [page] {
                DatePickerSheetV2::Options o;
                o.title = S::select_debtloan_finish_date();
                o.initialDate = QDateTime::fromSecsSinceEpoch(nowSeconds());
                o.showQuickItems = false;
                o.onConfirm = [page](const QDateTime &picked) {
                    if (page)
                        fireAndForget(page->_doFinish(picked), "debt finish");
                };
                return static_cast<QWidget *>(new DatePickerSheetV2(o));
            };
            SheetV2Options options;
            options.isOverHalf = true;
            options.routeName = QStringLiteral("debt_finish_date");
            co_await showSheetV2(page, std::move(builder), std::move(options));
        }(self),
        "debt finish date");
}

QCoro::Task<> DebtAssetDetailPage::_doFinish(std::optional<QDateTime> date)
{
    QPointer<DebtAssetDetailPage> self = this;
    // A QCoro task starts running at once, up to its first suspension. The presenter has therefore
    // begun before rebuildBar reads its finishing flag; awaiting directly would leave no chance to
    // redraw in between.
    auto task = _presenter->doFinish(_asset, date);
    rebuildBar();
    const auto done = co_await std::move(task);
    if (!self)
        co_return;
    // On failure the old account stays, but header and bar are still rebuilt so that the bar
    // reflects the presenter's flag after the run.
    if (done)
        _asset = done.value();
    rebuildHeader();
    rebuildBar();
}

// Lays the bar across the full width at the bottom: on a page 800 high, a bar 60 high starts at
// 740. Raising it keeps it above the list, which was created earlier.
void DebtAssetDetailPage::resizeEvent(QResizeEvent *)
{
    if (_bar) {
        const int h = _bar->sizeHint().height();
        _bar->setGeometry(0, height() - h, width(), h);
        _bar->raise();
    }
}

// The list's viewport does not fill its own background, so this colour shows between the rows.
void DebtAssetDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
