#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/base/scroll_keys.h"

#include "bean/billlist/bill_groups.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/home_page/home_list_anchor.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_time_provider.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "ui/base/ui_base.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/home/mobile/content_state.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/home/mobile/home_v2_scroll_gradient_overlay.h"
#include "ui/login/login_tips_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kSide = 12;
constexpr int kHeadGap = 12;
constexpr int kSelectingBottomInset = 96;

QCoro::Task<> pullToRefresh(QPointer<HomeBillSubPageV2> page)
{
    if (page)
        co_await page->refreshDataAndStartSync(true);
}

QCoro::Task<> syncOnResume(QPointer<HomeBillSubPageV2> page)
{
    if (page)
        co_await page->startSync(false);
}

// The shared anchor's key of a list row: a bill or a day or month group.
QString homeRowKey(const BillListRow &row)
{
    if (row.bill)
        return HomeListAnchor::billRowKey(row.bill->id);
    if (auto *day = dynamic_cast<BillGroupDay *>(row.group))
        return HomeListAnchor::groupRowKey(day->time);
    if (auto *month = dynamic_cast<BillGroupMonth *>(row.group))
        return HomeListAnchor::groupRowKey(month->time);
    return QString();
}

std::optional<Bill> billOf(const QVariant &v)
{
    if (!v.isValid() || !v.canConvert<Bill>())
        return std::nullopt;
    return v.value<Bill>();
}
} // namespace

HomeBillSubPageV2::HomeBillSubPageV2(QWidget *parent)
    : QWidget(parent)
    , _monthData(std::make_shared<HomePageDataList>(DateFilter::newMonthFilter()))
    , _presenter(new RangeBillListPresenterImpl(this, this))
{
    setObjectName(QStringLiteral("home_bill_sub_page_v2"));
    initState();
    auto &switches = HomeSwitchProviders::instance();
    _assetWatch = switches.assetSwitchProvider.watch();
    _minimalWatch = switches.minimalBottomNavigationProvider.watch();

    _scroll = new QScrollArea();
    _scroll->setObjectName(QStringLiteral("home_bill_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setAutoFillBackground(false);
    _column = new QWidget();
    _column->setObjectName(QStringLiteral("home_bill_column"));
    _column->setAutoFillBackground(false);
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(kSide, HomeV2Scaffold::kAppBarHeight, kSide, 0);
    _columnLayout->setSpacing(0);
    _columnLayout->setSizeConstraint(QLayout::SetNoConstraint);
    auto *head = new QWidget(_column);
    head->setObjectName(QStringLiteral("home_bill_head"));
    _headLayout = new QVBoxLayout(head);
    _headLayout->setContentsMargins(0, 0, 0, 0);
    _headLayout->setSpacing(kHeadGap);
    _columnLayout->addWidget(head);

    _list = new QListView(_column);

    ScrollKeys::install(_list);
    _list->setObjectName(QStringLiteral("home_bill_list_view"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setUniformItemSizes(false);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    _proxy = new BillBatchRowsProxy(this);
    _columnLayout->addWidget(_list);
    _footer = new QWidget(_column);
    _footer->setObjectName(QStringLiteral("home_bill_footer"));
    _columnLayout->addWidget(_footer);
    _scroll->setWidget(_column);
    _scroll->viewport()->installEventFilter(this);
    // The column is sized by hand (the list is as tall as its rows): a head
    // card that settles after a late load or a language switch asks for a
    // new layout, and the column follows it.
    _column->installEventFilter(this);
    // Head cards that settle after their own loads move the list: the
    // shown place is kept across that.
    _list->installEventFilter(this);
    connect(_list, &QListView::clicked, this, &HomeBillSubPageV2::onRowClicked);
    _hook = new BillBatchListHook(
        _list, [this] { return _monthData->dayList ? _monthData->dayList->bills() : QList<Bill>(); });

    QPointer<HomeBillSubPageV2> self = this;
    DVRefreshIndicatorOptions pull;
    pull.edgeOffset = HomeV2Scaffold::kAppBarHeight;
    pull.onRefresh = [self] { return pullToRefresh(self); };
    _pull = new DVRefreshIndicator(_scroll, std::move(pull));

    _overlay = new HomeV2ScrollGradientOverlay(_scroll, _scroll, true, [](const HomeV2ScrollNotification &n) {
        // Only a change of the user's direction moves the add button; it
        // never ends the report.
        if (n.axis != Qt::Vertical || n.directionChange == 0)
            return;
        if (ContentState *home = homeV2MobileKey())
            home->setBillFabVisible(n.directionChange < 0);
    });
    _appBarSlot = new QWidget();
    _appBarSlot->setObjectName(QStringLiteral("home_bill_app_bar"));
    auto *barRow = new QVBoxLayout(_appBarSlot);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new HomeV2Scaffold(_appBarSlot, _overlay, true, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    _loading = new QLabel(QString(), this);
    _loading->setAlignment(Qt::AlignCenter);

    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { recordPlace(); });
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this, [this] {
        rebuildAppBar();
        fireAndForget(refreshData(), "home bill tab period");
    });
    const auto bar = [this] {
        rebuildAppBar();
        rebuildHead();
    };
    connect(&switches.assetSwitchProvider, &SwitchProvider::changed, this, bar);
    connect(&switches.minimalBottomNavigationProvider, &SwitchProvider::changed, this, bar);
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] { rebuild(); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { rebuildRows(); });

    rebuildAppBar();
    rebuild();

    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->refreshDataAndStartSync(false, true), "home bill tab start");
    });
    _pageLifecycleListener = std::make_unique<PageLifecycleListener>([self](qint64) {
        if (self)
            fireAndForget(syncOnResume(self), "home bill tab resume");
    });
    _appState
        = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
              if (_pageLifecycleListener)
                  _pageLifecycleListener->didChangeAppLifecycleState(appLifecycleStateFromQt(s));
          });
}

HomeBillSubPageV2::~HomeBillSubPageV2()
{
    disconnect(_appState);
    _pageLifecycleListener.reset();
    dispose();
}

EventMap HomeBillSubPageV2::initEventBus()
{
    const auto reload = [this](const QVariant &) { fireAndForget(refreshData(), "home bill tab reload"); };
    return {
        { QStringLiteral("bill.add"),
            [this](const QVariant &v) {
                const auto bill = billOf(v);
                if (!bill)
                    return;
                if (_inThisMonth(*bill) && bill->bookId == BookManager::instance().getCurrentBookId()) {
                    _monthData->append(*bill);
                    rebuild();
                    _refreshWidget();
                }
                _refreshBudget();
            } },
        { QStringLiteral("bill.edit"),
            [this](const QVariant &v) {
                const auto bill = billOf(v);
                if (!bill)
                    return;
                // An edit can move the bill to another book or period: it
                // leaves the rows then, and one moved in joins them.
                bool changed = false;
                if (_inThisMonth(*bill)) {
                    changed = _monthData->update(*bill);
                    if (!changed)
                        changed = _monthData->append(*bill);
                } else {
                    changed = _monthData->remove(*bill);
                }
                if (changed) {
                    rebuild();
                    _refreshWidget();
                }
                _refreshBudget();
            } },
        { QStringLiteral("bill.delete"),
            [this](const QVariant &v) {
                const auto bill = billOf(v);
                if (!bill)
                    return;
                if (_monthData->remove(*bill)) {
                    rebuild();
                    _refreshWidget();
                }
                _refreshBudget();
            } },
        { QStringLiteral("account.change"),
            [this](const QVariant &) {
                fireAndForget(refreshDataAndStartSync(), "home bill tab account");
                _refreshWeeklyData();
                _refreshWidget(true);
            } },
        { QStringLiteral("category.delete"), reload },
        { QStringLiteral("category.update"), reload },
        { QStringLiteral("bill.main_refresh_local"),
            [this](const QVariant &) {
                fireAndForget(refreshData(), "home bill tab local");
                _refreshWeeklyData();
            } },
        { QStringLiteral("bill.main_refresh_ui"), [this](const QVariant &) { rebuild(); } },
        { QStringLiteral("bill.on_sync_success"),
            [this](const QVariant &v) {
                const QVariantList items = v.toList();
                const qint64 count = items.isEmpty() ? 0 : items.first().toLongLong();
                if (count > 0)
                    fireAndForget(refreshData(), "home bill tab synced");
            } },
        { QStringLiteral("book.switch"),
            [this](const QVariant &) {
                resetMonth();
                _refreshWeeklyData();
                _refreshWidget(true);
            } },
        { QStringLiteral("book.rangechanged"),
            [this](const QVariant &) {
                resetMonth();
                _refreshWidget(true);
            } },
        { QStringLiteral("money_color_switch"), reload },
    };
}

QCoro::Task<> HomeBillSubPageV2::refreshData()
{
    const DateFilter period = homeTimeProvider().value();
    // A failed read keeps the rows shown; the presenter logged it.
    const Result<std::monostate> r = co_await _presenter->loadData(period);
    Q_UNUSED(r);
}

void HomeBillSubPageV2::onGetData(std::shared_ptr<HomePageDataList> list)
{
    if (!list)
        return;
    const bool periodChanged
        = HomeListAnchor::periodKey(list->dateFilter) != HomeListAnchor::periodKey(_monthData->dateFilter);
    _loaded = true;
    _monthData = std::move(list);
    if (periodChanged)
        _placePending = true;
    rebuild();
}

void HomeBillSubPageV2::_refreshWidget(bool force)
{
    _presenter->refreshWidget(homeTimeProvider().value(), force);
}

QCoro::Task<std::optional<SyncStartResult>> HomeBillSubPageV2::startSync(bool forceSync)
{
    if (!forceSync && !DataSyncerV2::instance().needAutoRefreshByTime())
        co_return std::nullopt;
    const SyncStartResult r = co_await DataSyncerV2::instance().startSyncWithResult();
    co_return r;
}

QCoro::Task<> HomeBillSubPageV2::refreshDataAndStartSync(bool forceSync, bool refreshWidgetIfSyncSkipped)
{
    QPointer self = this;
    co_await refreshData();
    if (!self)
        co_return;
    const std::optional<SyncStartResult> r = co_await startSync(forceSync);
    if (!self)
        co_return;
    const bool skipped = !r || *r == SyncStartResult::notLoggedIn || *r == SyncStartResult::throttled;
    if (refreshWidgetIfSyncSkipped && skipped)
        _refreshWidget(true);
}

void HomeBillSubPageV2::_refreshBudget()
{
    homeBudgetRefreshProvider().increment();
}

void HomeBillSubPageV2::_refreshWeeklyData()
{
    // Nothing to do: the weekly card follows the bill, book and account
    // events itself, so a refresh from here would load it twice.
}

bool HomeBillSubPageV2::_inThisMonth(const Bill &bill) const
{
    return HomeMobileRules::inShownPeriod(
        bill, homeTimeProvider().value(), BookManager::instance().currentBook());
}

void HomeBillSubPageV2::rebuild()
{
    _loading->setVisible(!_loaded);
    _overlay->setVisible(_loaded);
    maybeShowWelcome();
    rebuildHead();
    rebuildRows();
    const bool selecting = billBatchProvider().state().isSelectionMode();
    _footer->setFixedHeight(selecting ? kSelectingBottomInset : homeV2BottomContentInset());
    fitListHeight();
    if (_loaded && _placePending)
        restorePlace();
}

void HomeBillSubPageV2::maybeShowWelcome()
{
    // A person who chose to try the app out (in a wider window, say) saw
    // the invitation already.
    if (!_loaded || SessionContext::instance().signedIn() || !_monthData->isEmpty()
        || LoginTipsWidget::triedOut())
        return;
    const QString key = QStringLiteral("home_welcome_shown");
    if (KV::getSysInt(key).value_or(0) == 1)
        return;
    KV::saveSysInt(key, 1);
    QPointer<HomeBillSubPageV2> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            NamedRoutes::push(Routes::kWelcomeV2, {}, self);
    });
}

void HomeBillSubPageV2::rebuildRows()
{
    const DateFilter &period = _monthData->dateFilter;
    const bool withYear = period.year < 1;
    if (!_model || withYear != _modelWithYear) {
        auto *old = _model;
        _model = new BillListModel(std::make_unique<RangeBillListDay>(withYear), this);
        _modelWithYear = withYear;
        _proxy->setSourceModel(_model);
        if (!_list->model())
            _list->setModel(_proxy);
        delete old;
    }
    const bool selecting = billBatchProvider().state().isSelectionMode();
    BillItemOptions rows;
    rows.showDate = period.isYearFilter() || withYear;
    rows.fullDate = withYear;
    rows.isMainListBatch = selecting;
    rows.canClick = !selecting;
    rows.isV2Style = true;
    rows.backgroundColor = cardBgColorV2(currentTheme());
    _model->setRowOptions(rows);
    BillGroupOptions groups;
    groups.isV2 = true;
    groups.clickable = !selecting;
    _model->setGroupOptions(groups);
    const bool keep = !_placePending;
    const int value = _scroll->verticalScrollBar()->value();
    _restoring = true;
    _model->refresh(_monthData->dayList ? _monthData->dayList->bills() : QList<Bill>(), true);
    fitListHeight();
    if (keep)
        _scroll->verticalScrollBar()->setValue(value);
    _restoring = false;
}

void HomeBillSubPageV2::fitListHeight()
{
    if (!_model)
        return;
    int h = 0;
    const int rows = _proxy->rowCount();
    for (int r = 0; r < rows; ++r)
        h += std::max(0, _list->sizeHintForRow(r));
    _list->setFixedHeight(h);
    fitColumn();
    _list->doItemsLayout();
}

void HomeBillSubPageV2::fitColumn()
{
    const int w = _scroll->viewport()->width();
    // Some cards fix their height from their width once they are laid out
    // (the period header, the weekly chart): a second pass takes that in
    // at once instead of a frame later.
    for (int pass = 0; pass < 3; ++pass) {
        const int total = _columnLayout->hasHeightForWidth() ? _columnLayout->totalHeightForWidth(w)
                                                             : _columnLayout->totalSizeHint().height();
        if (pass > 0 && _column->size() == QSize(w, total))
            break;
        _column->resize(w, total);
        _columnLayout->activate();
    }
}

void HomeBillSubPageV2::onRowClicked(const QModelIndex &index)
{
    if (!index.isValid() || !_model || billBatchProvider().state().isSelectionMode())
        return;
    const BillListRow &row = _model->rowAt(index.row());
    if (row.isGroup()) {
        // Day groups open a new expense on that day; month groups only
        // show their press.
        if (auto *day = dynamic_cast<BillGroupDay *>(row.group)) {
            NamedRoutes::push(Routes::kSubmitBill,
                { { QStringLiteral("initType"), 0 },
                    { QStringLiteral("billTime"), HomeMobileRules::entryTimeForGroup(day->time) } },
                this);
        }
        return;
    }
    if (row.bill)
        openBillRow(this, *row.bill);
}

void HomeBillSubPageV2::scrollToTop()
{
    commonScrollToTop(_scroll);
}

void HomeBillSubPageV2::recordPlace()
{
    if (_restoring || _settling || _placePending || !_loaded || !_model)
        return;
    const int value = _scroll->verticalScrollBar()->value();
    const int inList = value - _list->y();
    QString key;
    int offset = value;
    if (inList >= 0) {
        const QModelIndex at = _list->indexAt(QPoint(_list->width() / 2, inList));
        if (at.isValid()) {
            key = homeRowKey(_model->rowAt(at.row()));
            if (!key.isEmpty())
                offset = inList - _list->visualRect(at).top();
        }
    }
    HomeListAnchor::instance().set(
        BookManager::instance().getCurrentBookId(), _monthData->dateFilter, key, offset);
}

void HomeBillSubPageV2::restorePlace()
{
    _placePending = false;
    applyPlace();
    // The head cards and rows settle their sizes in the layout passes that
    // follow; the place is taken again once they have, and only then does
    // scrolling count as the user's.
    _settling = true;
    QPointer<HomeBillSubPageV2> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->fitListHeight();
        self->applyPlace();
        self->_settling = false;
    });
}

void HomeBillSubPageV2::applyPlace()
{
    const auto place = HomeListAnchor::instance().placeFor(
        BookManager::instance().getCurrentBookId(), _monthData->dateFilter);
    _restoring = true;
    int value = 0;
    if (place && place->rowKey.isEmpty()) {
        value = place->offset;
    } else if (place) {
        for (int r = 0; r < _model->rowCount(); ++r) {
            if (homeRowKey(_model->rowAt(r)) == place->rowKey) {
                value = _list->y() + _list->visualRect(_proxy->index(r, 0)).top() + place->offset;
                break;
            }
        }
    }
    _scroll->verticalScrollBar()->setValue(value);
    _restoring = false;
}

void HomeBillSubPageV2::resizeEvent(QResizeEvent *)
{
    _loading->setGeometry(rect());
}

bool HomeBillSubPageV2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        fitListHeight();
    // Seen before the column's layout acts on it, so the layout then fills
    // a column of the new height instead of squeezing the cards together.
    if (watched == _column && event->type() == QEvent::LayoutRequest)
        fitColumn();
    if (watched == _list && event->type() == QEvent::Move && _loaded && !_placePending && !_restoring) {
        QPointer<HomeBillSubPageV2> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && !self->_restoring)
                self->applyPlace();
        });
    }
    return QWidget::eventFilter(watched, event);
}
