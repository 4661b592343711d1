/*
 * Shows the instalment plans as a list and connects taps, sorting, adding and refreshing to it.
 * The presenter loads and delivers through onGetList(), which fills the model and then informs the
 * frame; the frame decides when a load runs, using the callbacks given to it in the constructor.
 * Opening a plan or adding one goes through named routes, while the sort sheet and the note dialog
 * are coroutines started with fireAndForget().
 */
#include "ui/cycle/installment/list/installment_list_page.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/cycle/common/cycle_list_frame.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/cycle/installment/list/installment_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/dialog_v2.h"

#include <QKeyEvent>
#include <QPointer>

InstallmentListPage::InstallmentListPage(bool active, std::function<void()> onCompleted, QWidget *parent)
    : QWidget(parent)
    , _presenter(new InstallmentListPresenterImpl(this, this))
    , _model(new InstallmentListModel(this))
    , _onCompleted(std::move(onCompleted))
{
    setObjectName(QStringLiteral("installment_list_page"));
    setAccessibleName(S::installment_list_title());
    // A tap on a card's debt note explains it, elsewhere opens the plan;
    // Enter opens the plan.
    CycleCardListView::Hooks hooks;
    hooks.isTips = [model = _model](int row) { return model->isTips(row); };
    hooks.cardRect = [](const QRect &row) { return InstallmentItemDelegate::cardRect(row); };
    // Tests against the rectangle the delegate paints the note in. Without a note that rectangle
    // is empty and contains no point, so a tap anywhere on the card opens the plan.
    hooks.secondAt = [model = _model](int row, const QRect &card, const QPoint &pos) {
        return InstallmentItemDelegate::noteRect(card, model->cardAt(row)).contains(pos);
    };
    // No key counts as the second action, so the note's explanation is reached by pointer only.
    hooks.secondKey = [](const QKeyEvent *) { return false; };
    auto *list = new CycleCardListView(std::move(hooks), this);
    QPointer self = this;
    list->onRow = [self](int row, bool note) {
        if (!self)
            return;
        if (note)
            fireAndForget(self->showDebtNote(), "InstallmentListPage.note");
        else
            self->openDetail(self->_model->planAt(row));
    };
    CycleListFrame::Options options;
    options.listName = QStringLiteral("installment_list");
    options.accessibleName = S::installment_list_title();
    options.sortId = QStringLiteral("installment_sort");
    options.addId = QStringLiteral("installment_add");
    options.barName = QStringLiteral("installment_bar");
    // The frame gets callables, not running tasks, so nothing is loaded until it asks.
    options.load = [this](bool byUser) { return _presenter->loadList(byUser); };
    options.loadFailure = [this] { return _presenter->loadFailure(); };
    options.rowCount = [this] { return _model->planCount(); };
    options.onSort = [this] { fireAndForget(showSortMenu(), "InstallmentListPage.sort"); };
    options.onAdd = [this] { startAdd(); };
    options.loadWhat = "InstallmentListPage.load";
    options.refreshWhat = "InstallmentListPage.startRefresh";
    _frame = new CycleListFrame(
        this, list, _model, new InstallmentItemDelegate(list), active, std::move(options));
    // Both calls need _frame: the refresh handler from initEventBus() and onGetList() dereference
    // it, so it has to be built before events or a load can arrive.
    initState();
    _frame->loadSoon();
}

InstallmentListPage::~InstallmentListPage()
{
    dispose();
}

// Plans changed locally are read again through refreshLocal(), not through loadList(). The page
// pointer is checked because an event may come after the page is gone.
EventMap InstallmentListPage::initEventBus()
{
    QPointer self = this;
    return { { QStringLiteral("install_refresh_loc"), [self](const QVariant &) {
                  if (self)
                      self->_frame->localChanged([self] { return self->_presenter->refreshLocal(); },
                          "InstallmentListPage.refreshLocal");
              } } };
}

void InstallmentListPage::startRefresh()
{
    _frame->startRefresh();
}

void InstallmentListPage::setActive(bool active)
{
    _frame->setActive(active);
}

void InstallmentListPage::onGetList(std::optional<std::vector<Installment>> list)
{
    // None: a failed load; the shown plans stay.
    if (list) {
        // An empty list is a valid delivery and clears the cards; only a missing one leaves them.
        // The model is filled before shown(), so the rowCount callback already gives the new
        // number.
        _model->setPlans(std::move(*list));
        _frame->shown();
    }
    if (_onCompleted)
        _onCompleted();
}

void InstallmentListPage::resizeEvent(QResizeEvent *)
{
    _frame->placeBar();
}

void InstallmentListPage::startAdd()
{
    NamedRoutes::push(Routes::kInstallmentSubmit, {}, this);
}

// The plan is copied into the QVariant. The reference points into the model's vector, which the
// next setPlans() replaces, so it must not be kept beyond this call.
void InstallmentListPage::openDetail(const Installment &plan)
{
    NamedRoutes::push(
        Routes::kInstallmentDetail, { { QStringLiteral("plan"), QVariant::fromValue(plan) } }, this);
}

QCoro::Task<> InstallmentListPage::showDebtNote()
{
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_close();
    auto *dialog = DVDialogV2::text(S::installment_incount_not_tips(), S::installment_incount_not(), o);
    dialog->setObjectName(QStringLiteral("installment_incount_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("installment_incount_dialog"));
    co_await std::move(shown);
}

QCoro::Task<> InstallmentListPage::showSortMenu()
{
    // The page can be destroyed while the sheet is open, so self is tested before _presenter is
    // touched. Closing the sheet without a choice leaves the sort order as it was.
    QPointer self = this;
    const SortFilter current = _presenter->sortFilter();
    // Menu order: creation, start, status, principal, remaining principal, remaining periods.
    auto shown = showCycleSortSheet(this, { 0, 4, 1, 2, 3, 5 },
        { S::installment_sort_time(), S::installment_sort_start(), S::installment_sort_status(),
            S::installment_sort_total_money(), S::installment_sort_money(),
            S::installment_sort_left_count() },
        current.field, current.ascending, QStringLiteral("installment_sort_sheet"));
    const std::optional<int> picked = co_await std::move(shown);
    if (!self || !picked)
        co_return;
    co_await _presenter->chooseSortType(*picked);
}
