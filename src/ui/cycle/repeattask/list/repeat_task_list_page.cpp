/*
 * Shows the repeat tasks as a card list and turns taps, keys and the bar's buttons into routes or
 * sheets. The presenter does the loading, the shared frame decides when to ask for it, and
 * onGetList moves a delivered list into the model and then tells the frame. Taps come back through
 * the list view's hooks, which split a card into its records button and the rest. The constructor
 * builds hooks, list, options and frame in that order, since later steps use the earlier ones.
 */
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/cycle/common/cycle_list_frame.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/navigator/named_routes.h"

#include <QKeyEvent>
#include <QPointer>

RepeatTaskListPage::RepeatTaskListPage(bool active, std::function<void()> onCompleted, QWidget *parent)
    : QWidget(parent)
    , _presenter(new RepeatTaskListPresenterImpl(this, this))
    , _model(new RepeatTaskListModel(this))
    , _onCompleted(std::move(onCompleted))
{
    setObjectName(QStringLiteral("repeat_task_list_page"));
    setAccessibleName(S::repeattask_list_title());
    // Taps on a card's records button open the records, elsewhere the
    // editor; Enter opens the editor, Shift+Enter the records.
    CycleCardListView::Hooks hooks;
    hooks.isTips = [model = _model](int row) { return model->isTips(row); };
    hooks.cardRect = [](const QRect &row) { return RepeatTaskItemDelegate::cardRect(row); };
    // The row number is ignored because the button's place follows from the card's rectangle
    // alone.
    hooks.secondAt = [](int, const QRect &card, const QPoint &pos) {
        return RepeatTaskItemDelegate::recordsButtonRect(card).contains(pos);
    };
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are accepted.
    hooks.secondKey = [](const QKeyEvent *e) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        return enter && (e->modifiers() & Qt::ShiftModifier);
    };
    auto *list = new CycleCardListView(std::move(hooks), this);
    QPointer self = this;
    list->onRow = [self](int row, bool records) {
        if (!self)
            return;
        // A copy, not a reference into the model: a reload that replaces the model's tasks can't
        // touch it while a route is being opened.
        const RepeatTask task = self->_model->taskAt(row);
        if (records)
            self->openRecords(task);
        else
            self->openEditor(task);
    };
    CycleListFrame::Options options;
    options.listName = QStringLiteral("repeat_task_list");
    options.accessibleName = S::repeattask_list_title();
    options.sortId = QStringLiteral("repeat_task_sort");
    options.addId = QStringLiteral("repeat_task_add");
    options.barName = QStringLiteral("repeat_task_bar");
    options.load = [this](bool byUser) { return _presenter->startRefresh(byUser); };
    options.loadFailure = [this] { return _presenter->loadFailure(); };
    options.rowCount = [this] { return _model->taskCount(); };
    options.onSort = [this] { fireAndForget(showSortMenu(), "RepeatTaskListPage.sort"); };
    options.onAdd = [this] { openEditor(std::nullopt); };
    options.loadWhat = "RepeatTaskListPage.load";
    options.refreshWhat = "RepeatTaskListPage.startRefresh";
    _frame = new CycleListFrame(
        this, list, _model, new RepeatTaskItemDelegate(list), active, std::move(options));
    // The frame is made before this, since the handler from initEventBus uses _frame without a
    // null check.
    initState();
    _frame->loadSoon();
}

RepeatTaskListPage::~RepeatTaskListPage()
{
    // Done here rather than left to a base destructor, where this class's members are already gone
    // and its overrides are no longer reached.
    dispose();
}

EventMap RepeatTaskListPage::initEventBus()
{
    QPointer self = this;
    return { { QStringLiteral("repeattask_refresh_loc"), [self](const QVariant &) {
                  if (self)
                      self->_frame->localChanged(
                          [self]() -> QCoro::Task<> {
                              // A plain call wrapped in a coroutine that ends at once, because
                              // localChanged is given something that returns a task.
                              self->_presenter->refreshLocal();
                              co_return;
                          },
                          "RepeatTaskListPage.refreshLocal");
              } } };
}

void RepeatTaskListPage::startRefresh()
{
    _frame->startRefresh();
}

void RepeatTaskListPage::setActive(bool active)
{
    _frame->setActive(active);
}

void RepeatTaskListPage::onGetList(std::optional<std::vector<RepeatTask>> list)
{
    // No value means there is nothing new: the cards stay and the frame is not told. An empty
    // vector is still a list and clears the cards.
    if (list) {
        _model->setTasks(std::move(*list));
        _frame->shown();
    }
    // Runs in both cases, so a host that waits for the end of a refresh is released even when no
    // list came.
    if (_onCompleted)
        _onCompleted();
}

void RepeatTaskListPage::resizeEvent(QResizeEvent *)
{
    _frame->placeBar();
}

void RepeatTaskListPage::openEditor(std::optional<RepeatTask> task)
{
    // For a new task the map stays empty; the add button takes this path with std::nullopt.
    QVariantMap args;
    if (task)
        args.insert(QStringLiteral("task"), QVariant::fromValue(*task));
    NamedRoutes::push(Routes::kRepeatTaskSubmit, args, this);
}

void RepeatTaskListPage::openRecords(const RepeatTask &task)
{
    NamedRoutes::push(
        Routes::kRepeatTaskDetail, { { QStringLiteral("task"), QVariant::fromValue(task) } }, this);
}

QCoro::Task<> RepeatTaskListPage::showSortMenu()
{
    QPointer self = this;
    // Copied before the wait, so the sheet marks the field and direction that held when it was
    // opened.
    const SortFilter current = _presenter->sortFilter();
    auto shown = showCycleSortSheet(this, { 0, 1, 2, 3 },
        { S::repeattast_sort_time(), S::repeattast_sort_status(), S::repeattast_sort_count(),
            S::repeattast_sort_type() },
        current.field, current.ascending, QStringLiteral("repeat_task_sort_sheet"));
    const std::optional<int> picked = co_await std::move(shown);
    // The page may have gone while the sheet was open, and a sheet closed without a choice gives
    // no value. Either way the sort order stays.
    if (!self || !picked)
        co_return;
    co_await _presenter->chooseSortField(*picked);
}
