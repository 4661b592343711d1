/*
 * Shows one instalment plan with its totals, status and bill records, and starts the actions on
 * it. The constructor builds the widgets once, showPlan fills them from _plan, and _refreshData
 * loads the bills by the plan's packId. Bus events lead back to those two, so _plan is the state
 * that the display, the prepayment and the writes share. The option sheet branches to settings,
 * prepayment or deletion, each of which may outlast the page. For that reason the callbacks and
 * coroutines hold a QPointer and test it before touching members again.
 */
#include "ui/cycle/installment/detail/installment_detail_page.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/bill_filter_lists.h"
#include "core/cycle/installment/installment_writes.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/cycle/common/cycle_bill_list.h"
#include "ui/cycle/common/cycle_surfaces.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace installment_detail_detail {
// An absent prepay counts as 0, so a completed plan is prepaid only when its data exists and
// prepay is at least 1. Callers may dereference both fields once this returns true.
bool prepaid(const Installment &plan)
{
    return plan.status == Installment::statusCompleted && plan.data && plan.data->prepay.value_or(0) >= 1;
}

QColor statusColor(const Installment &plan)
{
    const AppTheme &theme = currentTheme();
    if (plan.status == Installment::statusCompleted)
        return theme.color(ColorRole::Hint);
    if (plan.status == Installment::statusError)
        return theme.color(ColorRole::Error);
    return theme.text(TextRole::BodyMedium).color;
}
} // namespace installment_detail_detail

// The order at the end matters: showPlan needs the labels and grid made above it, and _refreshData
// needs the list, model and records. _inCount and _feeInCount start from the plan and then serve
// as the values the settings dialog edits.
InstallmentDetailPage::InstallmentDetailPage(Installment plan, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _inCount(_plan.inCount == 1)
    , _feeInCount(_plan.isFeeInCount())
{
    namespace d = installment_detail_detail;
    setObjectName(QStringLiteral("installment_detail_page"));
    setAccessibleName(S::installment_detail_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The view, model and record state belong together; _refreshData hands the same three to
    // showCycleBills.
    const CycleBillList bills
        = makeCycleBillList(this, QStringLiteral("installment_bills"), &InstallmentDetailPage::recordsTitle);
    _list = bills.view;
    _model = bills.model;
    _records = bills.records;
    DVAppBarOptions bar;
    bar.title = S::installment_detail_title();
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    SimpleBarActionOptions settings;
    settings.title = QStringLiteral("⚙");
    settings.semanticsLabel = S::common_setting();
    settings.semanticsIdentifier = QStringLiteral("installment_detail_options");
    // The action and row callbacks capture this guarded pointer instead of the page, and do
    // nothing once the page is gone.
    QPointer self = this;
    bar.actions = { DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                fireAndForget(self->_showOptionDialog(), "InstallmentDetailPage.options");
        },
        settings) };
    column->addWidget(DVAppBar::build(bar, this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(12, 12, 12, 0);
    body->setSpacing(12);
    auto *card = new CycleCard(this);
    card->setObjectName(QStringLiteral("installment_detail_header"));
    _cellGrid = new QGridLayout(card);
    _cellGrid->setContentsMargins(8, 14, 8, 14);
    _cellGrid->setVerticalSpacing(14);
    body->addWidget(card);
    const AssetValueRow planRow
        = makeAssetValueRow(QString(), QString(), QStringLiteral("installment_plan_row"), [self] {
              if (self)
                  fireAndForget(self->openPlan(), "InstallmentDetailPage.plan");
          });
    _planRow = planRow.row;
    // The status on the left, the periods before the arrow.
    _status = planRow.row->titleLabel();
    _status->setFont(textStyleOf(TextRole::BodyMedium, std::nullopt, 700).font());
    _status->setWordWrap(true);
    _periods = planRow.value;
    _periods->setObjectName(QStringLiteral("installment_plan_periods"));
    _periods->setFont(textStyleOf(TextRole::BodyMedium, std::nullopt, 700).font());
    body->addWidget(_planRow);

    body->addWidget(_list, 1);
    column->addLayout(body, 1);

    // The status colour is written into label palettes by hand, so it does not follow the theme by
    // itself. Running showPlan again recomputes it.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { showPlan(); });
    showPlan();
    initState();
    fireAndForget(_refreshData(), "InstallmentDetailPage.load");
}

InstallmentDetailPage::~InstallmentDetailPage()
{
    dispose();
}

QString InstallmentDetailPage::recordsTitle(int count)
{
    return S::installment_bill_record() + QStringLiteral("(") + QString::number(count) + S::common_tiao()
        + QStringLiteral(")");
}

// A running plan is described by periods done and periods left: with count 3 and totalCount 12 the
// numbers are 3 and 9. Any status other than completed or error takes that last form.
QString InstallmentDetailPage::statusTextOf(const Installment &plan)
{
    const QChar sp = QLatin1Char(' ');
    if (plan.status == Installment::statusCompleted) {
        // prepaid() has already confirmed that data and prepay are present, which the dereference
        // below relies on.
        if (installment_detail_detail::prepaid(plan))
            return S::installment_status_prepaid_prefix() + sp + time2DateTimeNoSecond(*plan.data->prepay)
                + sp + S::installment_status_prepaid_suffix();
        return S::installment_status_finished();
    }
    if (plan.status == Installment::statusError)
        return S::installment_status_error();
    return S::installment_status_count_1() + sp + QString::number(plan.count) + sp
        + S::installment_status_count_2() + sp + QString::number(plan.totalCount - plan.count) + sp
        + S::installment_status_count_3();
}

// Can be called again at any time after construction, on a changed plan or theme. The amount cells
// are rebuilt from scratch, while the plan row's labels are kept and updated.
void InstallmentDetailPage::showPlan()
{
    // The cells.
    for (QWidget *c : _cells)
        c->deleteLater();
    // deleteLater() frees the old cells only when control is back in the event loop, so the list
    // must let go of them now or layoutCells would place them again.
    _cells.clear();
    // The first three cells are the whole plan and the last three what is left, each as amount,
    // fee and their sum. A total of 1200 with a fee of 60 shows 1260 in the third cell. In three
    // columns this gives one group per row.
    const QList<std::pair<double, QString>> cells { { _plan.totalMoney, S::installment_total_money() },
        { _plan.totalFee, S::installment_total_fee() },
        { _plan.totalMoney + _plan.totalFee, S::installment_total_pay() },
        { _plan.money, S::installment_left_money() }, { _plan.fee, S::installment_left_fee() },
        { _plan.money + _plan.fee, S::installment_left_pay() } };
    for (const auto &[amount, caption] : cells) {
        auto *cell = new HeaderMoneyItemWidget(amount, caption, _cellGrid->parentWidget());
        // Long captions wrap inside their third of the card.
        for (QLabel *l : cell->findChildren<QLabel *>())
            if (l != cell->moneyLabel())
                l->setWordWrap(true);
        _cells << cell;
    }
    // Zero matches neither layout, so layoutCells cannot return early. Without it an unchanged
    // column count would leave the new cells out of the grid.
    _columns = 0;
    layoutCells();

    // The plan row.
    const QColor c = installment_detail_detail::statusColor(_plan);
    // Both labels get the same palette, so the periods match the status in colour.
    QPalette p = _status->palette();
    p.setColor(QPalette::WindowText, c);
    _status->setPalette(p);
    _periods->setPalette(p);
    _status->setText(statusTextOf(_plan));
    // A prepaid plan ended before its periods ran out, so the fraction is hidden and only the
    // status text remains.
    const bool periods = !installment_detail_detail::prepaid(_plan);
    _periods->setText(QString::number(_plan.count) + QLatin1Char('/') + QString::number(_plan.totalCount));
    _periods->setVisible(periods);
    _planRow->setAccessibleName(_status->text());
}

// Spreads the cells over six columns in a desktop-sized window and three otherwise. The cell at
// index 4 lands in row 0, column 4 of the wide layout and in row 1, column 1 of the narrow one.
void InstallmentDetailPage::layoutCells()
{
    const int columns = Responsive::isDesktop(window() ? window()->size() : size()) ? 6 : 3;
    // Resize events arrive in quick succession, and the grid needs work only when the column count
    // changes.
    if (columns == _columns)
        return;
    _columns = columns;
    // Cells leave their old grid positions before they are added at the new ones, so none is held
    // by the layout twice.
    for (QWidget *c : _cells)
        _cellGrid->removeWidget(c);
    for (int i = 0; i < _cells.size(); ++i)
        _cellGrid->addWidget(_cells.at(i), i / columns, i % columns);
}

void InstallmentDetailPage::resizeEvent(QResizeEvent *)
{
    layoutCells();
}

QString InstallmentDetailPage::cellText(int i) const
{
    // value() gives null for an index out of range, the cast passes null through, and the caller
    // gets an empty text.
    const auto *cell = qobject_cast<HeaderMoneyItemWidget *>(_cells.value(i));
    return cell ? cell->moneyLabel()->text() : QString();
}

QString InstallmentDetailPage::statusText() const
{
    return _status->text();
}

// isVisibleTo asks whether the label would show if the page did, so the answer is right even
// before the page is on screen. A hidden label reads as empty.
QString InstallmentDetailPage::periodsText() const
{
    return _periods->isVisibleTo(const_cast<InstallmentDetailPage *>(this)) ? _periods->text() : QString();
}

// Bill changes and a finished sync only reload the records. The details event may also carry a
// changed plan, which is taken over when its dataId matches this page's; the records are reloaded
// whether or not it did.
EventMap InstallmentDetailPage::initEventBus()
{
    QPointer self = this;
    auto reload = [self](const QVariant &) {
        if (self)
            fireAndForget(self->_refreshData(), "InstallmentDetailPage.reload");
    };
    auto details = [self](const QVariant &payload) {
        if (!self)
            return;
        if (payload.canConvert<Installment>()) {
            const Installment changed = payload.value<Installment>();
            if (changed.dataId == self->_plan.dataId) {
                // The plan is replaced before the reload below, because _refreshData reads packId
                // from it.
                self->_plan = changed;
                self->showPlan();
            }
        }
        fireAndForget(self->_refreshData(), "InstallmentDetailPage.details");
    };
    return { { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload },
        { QStringLiteral("bill.add"), reload }, { QStringLiteral("bill.on_sync_success"), reload },
        { QStringLiteral("install_refresh_details"), details } };
}

bool InstallmentDetailPage::loaded() const
{
    return _records && _records->loaded;
}

QCoro::Task<> InstallmentDetailPage::_refreshData()
{
    // A plan without a packId is looked up as -1.
    auto show = showCycleBills({ _list, _model, _records }, _plan.packId.value_or(-1));
    co_await std::move(show);
}

QCoro::Task<> InstallmentDetailPage::openPlan()
{
    auto shown = InstallmentPlanBillsSheet::show(this, _plan);
    co_await std::move(shown);
}

// The picked index is a position in this list, so the order of the rows and the branches below
// must change together: 0 is settings, 1 prepayment and the rest deletion.
QCoro::Task<> InstallmentDetailPage::_showOptionDialog()
{
    QPointer self = this;
    const QList<CycleOption> rows { { S::common_setting(), QString(), QString(), false },
        { S::installment_pre_pay(), QString(), QString(), false },
        { S::common_delete(), QString(), QString(), false } };
    CycleOptionSheetOptions o;
    o.title = S::common_option();
    o.routeName = QStringLiteral("installment_option_sheet");
    auto shown = showCycleOptions(this, rows, o);
    const std::optional<int> picked = co_await std::move(shown);
    // The page can be destroyed while the sheet is open, so self is tested before a member
    // function is called.
    if (!self || !picked)
        co_return;
    if (*picked == 0)
        co_await _showSettingsDialog();
    else if (*picked == 1)
        openPrepay();
    else
        co_await _showDeleteDialog();
}

// Only a running plan opens the prepayment form. The other states stay on this page and get a
// toast, with a separate text for a completed plan.
void InstallmentDetailPage::openPrepay()
{
    if (_plan.status == Installment::statusRunning) {
        NamedRoutes::push(Routes::kInstallmentPrePaySubmit,
            { { QStringLiteral("plan"), QVariant::fromValue(_plan) } }, this);
    } else if (_plan.status == Installment::statusCompleted) {
        toast(S::installment_pre_pay_status_finished());
    } else {
        toast(S::installment_pre_pay_status_other());
    }
}

// Deletion passes two gates: this dialog, then a code to type back. Only the second one's callback
// starts _doDelete, so confirming here sends nothing yet.
QCoro::Task<> InstallmentDetailPage::_showDeleteDialog()
{
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.dismissible = true;
    o.confirmText = S::common_delete();
    o.onConfirm = [self] {
        if (!self)
            return;
        // The code the user must type back before anything is sent.
        showConfirmCodeDialogV2(self, [self] {
            if (self)
                fireAndForget(self->_doDelete(), "InstallmentDetailPage.delete");
        });
    };
    auto *dialog = DVDialogV2::text(S::installment_delete_message(), S::common_delete(), o);
    dialog->setObjectName(QStringLiteral("installment_delete_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("installment_delete_dialog"));
    co_await std::move(shown);
}

// _deleting blocks a second removal while one is in flight. It is cleared after the write whatever
// the outcome, so a failed removal can be tried again.
QCoro::Task<> InstallmentDetailPage::_doDelete()
{
    if (_deleting)
        co_return;
    _deleting = true;
    QPointer self = this;
    // The flag is shared with the loading dialog's callback, which may run while this coroutine is
    // suspended. It records that the dialog was dismissed, so that it is not closed a second time
    // below.
    auto dismissed = std::make_shared<bool>(false);
    QPointer<Route> loading = showLoadingDialog(
        this, [dismissed] { *dismissed = true; }, false);
    auto write = InstallmentWrites::remove(_plan.dataId.value_or(-1));
    const Done removed = co_await std::move(write);
    // The loading dialog is closed before the page is checked, so it also goes away when the page
    // was destroyed during the write.
    if (loading && !*dismissed)
        closeRouteOf(loading->content());
    if (!self)
        co_return;
    _deleting = false;
    // The page closes only after a successful removal; otherwise it stays open with its plan.
    if (removed)
        closeRouteOf(this);
}

QCoro::Task<> InstallmentDetailPage::_showSettingsDialog()
{
    QPointer self = this;
    // The working copy of the two flags: Cancel keeps what was switched, unsaved.
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The first switch shows and hides the fee row, which is created after it. The holder lets its
    // callback reach that row later and reads null once the dialog's widgets are gone.
    auto feeRow = std::make_shared<QPointer<QWidget>>();
    const AssetSwitchRow debt = makeAssetSwitchRow(S::installment_incount(), QString(),
        QStringLiteral("installment_settings_incount"), _inCount, [self, feeRow](bool on) {
            if (!self)
                return;
            self->_inCount = on;
            if (*feeRow)
                (*feeRow)->setVisible(on);
        });
    const AssetSwitchRow fee = makeAssetSwitchRow(S::installment_fee_in_count(), QString(),
        QStringLiteral("installment_settings_feeincount"), _feeInCount, [self](bool on) {
            if (self)
                self->_feeInCount = on;
        });
    *feeRow = fee.row;
    // Sets the starting visibility, since the callback above runs only on a switch. Hiding the fee
    // row leaves _feeInCount as it was.
    fee.row->setVisible(_inCount);
    column->addWidget(debt.row);
    column->addWidget(fee.row);
    DVDialogV2Options o;
    o.title = S::common_setting();
    o.content = content;
    o.withCancel = true;
    o.dismissible = true;
    o.onConfirm = [self] {
        if (self)
            fireAndForget(self->_saveConfig(), "InstallmentDetailPage.config");
    };
    auto *dialog = new DVDialogV2(std::move(o));
    dialog->setObjectName(QStringLiteral("installment_settings_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("installment_settings_dialog"));
    co_await std::move(shown);
}

// Sends the plan together with the two edited flags, and ignores a further call until the write
// has returned. The flags are passed separately because _plan still holds the stored values.
QCoro::Task<> InstallmentDetailPage::_saveConfig()
{
    if (_saving)
        co_return;
    _saving = true;
    QPointer self = this;
    auto write = InstallmentWrites::config(_plan, _inCount, _feeInCount);
    const auto saved = co_await std::move(write);
    if (!self)
        co_return;
    _saving = false;
    // Two layers are tested: whether the write succeeded, then whether it returned a plan. If
    // either fails, _plan stays as it was.
    if (saved && saved.value())
        _plan = *saved.value();
}

void InstallmentDetailPage::paintEvent(QPaintEvent *)
{
    // The list and card do not cover the 12 pixel margins and gaps of the body, so the page paints
    // its own background there.
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
