#include "ui/cycle/installment/list/installment_list_page.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/animations.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/cycle/installment/list/installment_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/dialog_v2.h"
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

namespace installment_list_detail {
constexpr int kBarSlideMs = 250;

// A tap on a card's debt note explains it, elsewhere opens the plan; Enter
// opens the plan.
class CardListView : public QListView {
public:
    using QListView::QListView;
    std::function<void(int row, bool note)> onRow;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = indexAt(pos);
        QListView::mouseReleaseEvent(e);
        const auto *m = static_cast<const InstallmentListModel *>(model());
        if (!index.isValid() || e->button() != Qt::LeftButton || m->isTips(index.row()) || !onRow)
            return;
        const QRect card = InstallmentItemDelegate::cardRect(visualRect(index));
        if (!card.contains(pos))
            return;
        onRow(index.row(), InstallmentItemDelegate::noteRect(card, m->cardAt(index.row())).contains(pos));
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        const auto *m = static_cast<const InstallmentListModel *>(model());
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if ((enter || e->key() == Qt::Key_Space) && currentIndex().isValid()
            && !m->isTips(currentIndex().row()) && onRow) {
            onRow(currentIndex().row(), false);
            return;
        }
        QListView::keyPressEvent(e);
    }
};
} // namespace installment_list_detail

InstallmentListPage::InstallmentListPage(bool active, std::function<void()> onCompleted, QWidget *parent)
    : QWidget(parent)
    , _presenter(new InstallmentListPresenterImpl(this, this))
    , _model(new InstallmentListModel(this))
    , _onCompleted(std::move(onCompleted))
    , _active(active)
{
    namespace d = installment_list_detail;
    setObjectName(QStringLiteral("installment_list_page"));
    setAccessibleName(S::installment_list_title());
    _stack = new QStackedLayout(this);
    // Until the first list arrives: a spinner, never the tips alone.
    auto *loading = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ActivityIndicator(10, {}, loading), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(2);
    _stack->addWidget(loading);

    auto *list = new d::CardListView(this);
    _list = list;
    _list->setObjectName(QStringLiteral("installment_list"));
    _list->setAccessibleName(S::installment_list_title());
    _list->setModel(_model);
    _list->setItemDelegate(new InstallmentItemDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setResizeMode(QListView::Adjust);
    _list->setUniformItemSizes(false);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; } QListView::item:selected { background: transparent; }"));
    QPointer self = this;
    list->onRow = [self](int row, bool note) {
        if (!self)
            return;
        if (note)
            fireAndForget(self->showDebtNote(), "InstallmentListPage.note");
        else
            self->openDetail(self->_model->planAt(row));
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

InstallmentListPage::~InstallmentListPage()
{
    _scrollHide.dispose();
    dispose();
}

EventMap InstallmentListPage::initEventBus()
{
    QPointer self = this;
    return { { QStringLiteral("install_refresh_loc"), [self](const QVariant &) {
                  if (!self)
                      return;
                  if (!self->_active) {
                      // Loads again, from the server, when its tab is opened.
                      self->_loadStarted = false;
                      return;
                  }
                  fireAndForget(
                      [](QPointer<InstallmentListPage> page) -> QCoro::Task<> {
                          auto local = page->_presenter->refreshLocal();
                          co_await std::move(local);
                          if (page)
                              co_await page->_pullRefresh();
                      }(self),
                      "InstallmentListPage.refreshLocal");
              } } };
}

void InstallmentListPage::_loadIfActive()
{
    if (!_active || _loadStarted)
        return;
    _loadStarted = true;
    fireAndForget(_pull->startRefresh(), "InstallmentListPage.load");
}

QCoro::Task<> InstallmentListPage::_pullRefresh()
{
    _loadStarted = true;
    // The first load of a page nobody asked for stays quiet offline.
    const bool byUser = _loaded;
    co_await _presenter->loadList(byUser);
}

void InstallmentListPage::startRefresh()
{
    _loadStarted = true;
    fireAndForget(_presenter->loadList(true), "InstallmentListPage.startRefresh");
}

void InstallmentListPage::setActive(bool active)
{
    const bool turnedOn = active && !_active;
    _active = active;
    if (turnedOn)
        _loadIfActive();
}

void InstallmentListPage::onGetList(std::optional<std::vector<Installment>> list)
{
    // None: a failed load; the shown plans stay.
    if (list) {
        _loaded = true;
        _model->setPlans(std::move(*list));
        _stack->setCurrentIndex(1);
        rebuildBar();
    }
    if (_onCompleted)
        _onCompleted();
}

void InstallmentListPage::rebuildBar()
{
    const bool wantsSort = _model->planCount() > 3;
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
        sort.semanticsIdentifier = QStringLiteral("installment_sort");
        sort.onTap = [self] {
            if (self)
                fireAndForget(self->showSortMenu(), "InstallmentListPage.sort");
        };
        auto *item = new FloatingPillActionItemV2(std::move(sort));
        _sortItem = item;
        items << item;
    }
    FloatingPillActionItemV2::Options add;
    add.label = S::common_add();
    add.highlighted = true;
    add.semanticsIdentifier = QStringLiteral("installment_add");
    add.onTap = [self] {
        if (self)
            self->startAdd();
    };
    items << new FloatingPillActionItemV2(std::move(add));
    _bar = new FloatingPillActionBarV2(items, QMargins(16, 8, 16, 24), this);
    _bar->setObjectName(QStringLiteral("installment_bar"));
    _bar->show();
    placeBar();
}

void InstallmentListPage::placeBar()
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

void InstallmentListPage::setBarVisible(bool visible)
{
    if (visible == _barVisible)
        return;
    _barVisible = visible;
    QPointer self = this;
    Animations::run(this, _barShift, visible ? 0.0 : 1.0, installment_list_detail::kBarSlideMs,
        QEasingCurve::InOutCubic, [self](double v) {
            if (!self)
                return;
            self->_barShift = v;
            self->placeBar();
        });
}

void InstallmentListPage::resizeEvent(QResizeEvent *)
{
    placeBar();
}

void InstallmentListPage::startAdd()
{
    NamedRoutes::push(QStringLiteral("InstallmentSubmitPage"), {}, this);
}

void InstallmentListPage::openDetail(const Installment &plan)
{
    NamedRoutes::push(QStringLiteral("InstallmentDetailPage"),
        { { QStringLiteral("plan"), QVariant::fromValue(plan) } }, this);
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
    QPointer self = this;
    const SortFilter current = _presenter->sortFilter();
    // Menu order: creation, start, status, principal, remaining principal, remaining periods.
    const QList<int> types { 0, 4, 1, 2, 3, 5 };
    const QStringList texts { S::installment_sort_time(), S::installment_sort_start(),
        S::installment_sort_status(), S::installment_sort_total_money(), S::installment_sort_money(),
        S::installment_sort_left_count() };
    QList<CycleOption> rows;
    for (int i = 0; i < types.size(); ++i) {
        CycleOption o;
        o.text = texts.at(i);
        o.marked = current.field == types.at(i);
        if (o.marked)
            o.trailing = current.ascending ? QStringLiteral("↑") : QStringLiteral("↓");
        rows << o;
    }
    CycleOptionSheetOptions options;
    options.title = S::common_sort();
    options.headerTitle = S::installment_sort_title();
    options.headerSubtitle = S::installment_sort_subtitle();
    options.routeName = QStringLiteral("installment_sort_sheet");
    auto shown = showCycleOptions(this, rows, options);
    const std::optional<int> picked = co_await std::move(shown);
    if (!self || !picked)
        co_return;
    co_await _presenter->chooseSortType(types.at(*picked));
}
