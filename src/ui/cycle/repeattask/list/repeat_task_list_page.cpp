#include "ui/cycle/repeattask/list/repeat_task_list_page.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace repeat_task_list_detail {
constexpr int kBarSlideMs = 250;

// Taps on a card's records button open the records, elsewhere the editor;
// Enter opens the editor, Shift+Enter the records.
class CardListView : public QListView {
public:
    explicit CardListView(QWidget *parent)
        : QListView(parent)
    {
    }
    std::function<void(int row, bool records)> onRow;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = indexAt(pos);
        QListView::mouseReleaseEvent(e);
        const auto *m = static_cast<const RepeatTaskListModel *>(model());
        if (!index.isValid() || e->button() != Qt::LeftButton || m->isTips(index.row()) || !onRow)
            return;
        const QRect card = RepeatTaskItemDelegate::cardRect(visualRect(index));
        if (!card.contains(pos))
            return;
        onRow(index.row(), RepeatTaskItemDelegate::recordsButtonRect(card).contains(pos));
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        const auto *m = static_cast<const RepeatTaskListModel *>(model());
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if ((enter || e->key() == Qt::Key_Space) && currentIndex().isValid()
            && !m->isTips(currentIndex().row()) && onRow) {
            onRow(currentIndex().row(), enter && (e->modifiers() & Qt::ShiftModifier));
            return;
        }
        QListView::keyPressEvent(e);
    }
};
} // namespace repeat_task_list_detail

RepeatTaskListPage::RepeatTaskListPage(bool active, std::function<void()> onCompleted, QWidget *parent)
    : QWidget(parent)
    , _presenter(new RepeatTaskListPresenterImpl(this, this))
    , _model(new RepeatTaskListModel(this))
    , _onCompleted(std::move(onCompleted))
    , _active(active)
{
    namespace d = repeat_task_list_detail;
    setObjectName(QStringLiteral("repeat_task_list_page"));
    setAccessibleName(S::repeattask_list_title());
    _stack = new QStackedLayout(this);
    // Until the first list arrives: a spinner, never an empty list.
    auto *loading = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ActivityIndicator(10, {}, loading), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(2);
    _stack->addWidget(loading);

    auto *list = new d::CardListView(this);
    _list = list;
    _list->setObjectName(QStringLiteral("repeat_task_list"));
    _list->setAccessibleName(S::repeattask_list_title());
    _list->setModel(_model);
    _list->setItemDelegate(new RepeatTaskItemDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setResizeMode(QListView::Adjust);
    _list->setUniformItemSizes(false);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; } QListView::item:selected { background: transparent; }"));
    QPointer self = this;
    list->onRow = [self](int row, bool records) {
        if (!self)
            return;
        const RepeatTask task = self->_model->taskAt(row);
        if (records)
            self->openRecords(task);
        else
            self->openEditor(task);
    };
    DVRefreshIndicatorOptions pull;
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_pullRefresh();
    };
    _pull = new DVRefreshIndicator(_list, pull);
    _stack->addWidget(_list);
    _stack->setCurrentIndex(0);

    _scrollHide.init(_list->verticalScrollBar(), [self](bool visible) {
        if (self)
            self->setBarVisible(visible);
    });
    rebuildBar();
    initState();
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_loadIfActive();
    });
}

RepeatTaskListPage::~RepeatTaskListPage()
{
    _scrollHide.dispose();
    dispose();
}

EventMap RepeatTaskListPage::initEventBus()
{
    QPointer self = this;
    return { { QStringLiteral("repeattask_refresh_loc"), [self](const QVariant &) {
                  if (!self)
                      return;
                  if (!self->_active) {
                      // Loads again when its tab is opened.
                      self->_loadStarted = false;
                      return;
                  }
                  self->_presenter->refreshLocal();
                  fireAndForget(self->_pullRefresh(), "RepeatTaskListPage.refreshLocal");
              } } };
}

void RepeatTaskListPage::_loadIfActive()
{
    if (!_active || _loadStarted)
        return;
    _loadStarted = true;
    fireAndForget(_pull->startRefresh(), "RepeatTaskListPage.load");
}

QCoro::Task<> RepeatTaskListPage::_pullRefresh()
{
    _loadStarted = true;
    // The first load of a page nobody asked for stays quiet offline.
    const bool byUser = _loaded;
    co_await _presenter->startRefresh(byUser);
}

void RepeatTaskListPage::startRefresh()
{
    _loadStarted = true;
    fireAndForget(_presenter->startRefresh(true), "RepeatTaskListPage.startRefresh");
}

void RepeatTaskListPage::setActive(bool active)
{
    const bool turnedOn = active && !_active;
    _active = active;
    if (turnedOn)
        _loadIfActive();
}

void RepeatTaskListPage::onGetList(std::optional<std::vector<RepeatTask>> list)
{
    if (list) {
        _loaded = true;
        _model->setTasks(std::move(*list));
        _stack->setCurrentIndex(1);
        rebuildBar();
    }
    if (_onCompleted)
        _onCompleted();
}

void RepeatTaskListPage::rebuildBar()
{
    const bool wantsSort = _model->taskCount() > 3;
    if (_bar && (_sortItem != nullptr) == wantsSort)
        return;
    if (_bar) {
        _bar->hide();
        _bar->deleteLater();
    }
    _sortItem = nullptr;
    QPointer self = this;
    QList<QWidget *> items;
    if (wantsSort) {
        FloatingPillActionItemV2::Options sort;
        sort.label = S::common_sort();
        sort.semanticsIdentifier = QStringLiteral("repeat_task_sort");
        sort.onTap = [self] {
            if (self)
                fireAndForget(self->showSortMenu(), "RepeatTaskListPage.sort");
        };
        auto *item = new FloatingPillActionItemV2(std::move(sort));
        _sortItem = item;
        items << item;
    }
    FloatingPillActionItemV2::Options add;
    add.label = S::common_add();
    add.highlighted = true;
    add.semanticsIdentifier = QStringLiteral("repeat_task_add");
    add.onTap = [self] {
        if (self)
            self->openEditor(std::nullopt);
    };
    items << new FloatingPillActionItemV2(std::move(add));
    _bar = new FloatingPillActionBarV2(items, QMargins(16, 8, 16, 24), this);
    _bar->setObjectName(QStringLiteral("repeat_task_bar"));
    _bar->show();
    placeBar();
}

void RepeatTaskListPage::placeBar()
{
    if (!_bar)
        return;
    const QSize hint = _bar->sizeHint();
    const int w = std::min(width(), std::max(hint.width(), _sortItem ? 300 : 180));
    const int h = hint.height();
    const int y = height() - h + int(_barShift * h);
    _bar->setGeometry((width() - w) / 2, y, w, h);
    _bar->raise();
}

void RepeatTaskListPage::setBarVisible(bool visible)
{
    if (visible == _barVisible)
        return;
    _barVisible = visible;
    QPointer self = this;
    Animations::run(this, _barShift, visible ? 0.0 : 1.0, repeat_task_list_detail::kBarSlideMs,
        QEasingCurve::InOutCubic, [self](double v) {
            if (!self)
                return;
            self->_barShift = v;
            self->placeBar();
        });
}

void RepeatTaskListPage::resizeEvent(QResizeEvent *)
{
    placeBar();
}

void RepeatTaskListPage::openEditor(std::optional<RepeatTask> task)
{
    QVariantMap args;
    if (task)
        args.insert(QStringLiteral("task"), QVariant::fromValue(*task));
    NamedRoutes::push(QStringLiteral("RepeatTaskSubmitPage"), args, this);
}

void RepeatTaskListPage::openRecords(const RepeatTask &task)
{
    NamedRoutes::push(QStringLiteral("RepeatTaskDetailPage"),
        { { QStringLiteral("task"), QVariant::fromValue(task) } }, this);
}

QCoro::Task<> RepeatTaskListPage::showSortMenu()
{
    QPointer self = this;
    const SortFilter current = _presenter->sortFilter();
    const QStringList fields { S::repeattast_sort_time(), S::repeattast_sort_status(),
        S::repeattast_sort_count(), S::repeattast_sort_type() };
    QList<CycleOption> rows;
    for (int i = 0; i < fields.size(); ++i) {
        CycleOption o;
        o.text = fields.at(i);
        o.marked = current.field == i;
        if (o.marked)
            o.trailing = current.ascending ? QStringLiteral("↑") : QStringLiteral("↓");
        rows << o;
    }
    CycleOptionSheetOptions options;
    options.title = S::common_sort();
    options.headerTitle = S::installment_sort_title();
    options.headerSubtitle = S::installment_sort_subtitle();
    options.routeName = QStringLiteral("repeat_task_sort_sheet");
    auto shown = showCycleOptions(this, rows, options);
    const std::optional<int> picked = co_await std::move(shown);
    if (!self || !picked)
        co_return;
    co_await _presenter->chooseSortField(*picked);
}
