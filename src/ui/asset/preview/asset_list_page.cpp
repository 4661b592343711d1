/*
 * Shows the account list with its app bar, failure notice and spinner, and keeps it in step with
 * the local data, the server and settings shared across the app. Data takes one path: a refresh
 * gets it from the presenter, updateList puts it into the page's statistics and balance sheet, and
 * rebuildRows derives the rows, the cards and the state of the bar from them. Events and signals
 * lead into that path at the point they need, from a full server refresh down to a mere rebuild.
 * The refresh coroutines can outlive the page, so they hold it by QPointer and check it after a
 * wait before they touch members again.
 */
#include "ui/asset/preview/asset_list_page.h"

#include "asset/credit/grace_period.h"
#include "asset/credit/grace_period_providers.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/home_page/home_side_texts.h"
#include "core/home_page/home_switch_providers.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_balance_sheet_widget.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_list_page_kit.h"
#include "ui/asset/preview/asset_list_view.h"
#include "ui/asset/preview/asset_switch_sheet.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/asset/preview/debt_loan_entry_widget.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/lifecycle/page_lifecycle_observer.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kBarIcon = 22;
} // namespace

AssetListPage::AssetListPage(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new AssetListPresenter(this))
    , _model(new AssetListModel(this))
{
    setObjectName(QStringLiteral("asset_list_page"));
    // The model keeps this address, so later loads must fill the same _assetStat object instead of
    // replacing it.
    _model->setStat(&_assetStat);
    _model->setAmountVisible(AssetAmountVisible::instance().visible());

    _model->setSlideActions(
        { AssetSlideAction::Edit, AssetSlideAction::Delete, AssetSlideAction::Hide, AssetSlideAction::Sort });

    auto *view = new AssetListView(_model, this);
    view->setObjectName(QStringLiteral("asset_list"));
    AssetListPageKit::setUpListView(view, _model);
    view->setItemDelegate(new AssetListDelegate(view));
    view->onClick = [this](const QModelIndex &index, QPoint pos) { onRowClicked(index, pos); };
    // Opening a row without a pointer position ends in the same handler, with a null point.
    view->onOpen = [this](const QModelIndex &index) { onRowClicked(index, QPoint()); };
    view->onSlideAction = [this](int row, int action) {
        // Row and action are mere positions, so they are checked against the rows the model has
        // now before anything is read from them.
        if (row >= 0 && row < _model->rowCount() && action < _model->rowAt(row).slideActions.size())
            runSlideAction(row, _model->rowAt(row).slideActions[action].kind);
    };
    _list = view;

    DVRefreshIndicatorOptions pull;
    QPointer<AssetListPage> self = this;
    pull.onRefresh = [self]() -> QCoro::Task<> {
        // Awaits the task instead of calling doRefresh, so the pull indicator can tell when the
        // refresh has ended.
        if (self)
            co_await self->refreshTask(true);
    };
    _pull = new DVRefreshIndicator(_list, std::move(pull));
    view->watchGestures();

    // Title, then the eye that flips the amounts.
    _titleView = new QWidget;
    auto *titleRow = new QHBoxLayout(_titleView);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    auto *title = new QLabel(S::asset_title());
    title->setObjectName(QStringLiteral("asset_title"));
    const auto applyTitleStyle = [title] {
        const TextStyle t = DVAppBar::titleStyle(currentTheme());
        title->setFont(t.font());
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, t.color);
        title->setPalette(pal);
    };
    applyTitleStyle();
    // The label is the context of the connection, which therefore ends with the label that the
    // lambda points to.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, title, applyTitleStyle);
    titleRow->addWidget(title);
    _eye = new AssetGlyphButton(AssetGlyphButton::Glyph::EyeOpen, 18, QStringLiteral("asset_title_eye"),
        S::hide_amount(), _titleView);
    // The tap only flips the shared setting. Glyph, tooltip and rows follow through the changed
    // signal connected below, so a flip made elsewhere has the same effect here.
    _eye->setOnTap([] { AssetAmountVisible::instance().toggle(); });
    titleRow->addWidget(_eye);

    _refresh = new DVRefreshAppBarButton([this] { doRefresh(true); }, QStringLiteral("asset_refresh"));
    _add = new AssetGlyphButton(
        AssetGlyphButton::Glyph::Add, kBarIcon, QStringLiteral("asset_add"), S::asset_add());
    _add->setOnTap([this] { onAdd(); });
    _more = new AssetGlyphButton(
        AssetGlyphButton::Glyph::More, kBarIcon, QStringLiteral("asset_more"), S::common_more());
    _more->setOnTap([this] { showMore(); });

    DVAppBarOptions bar;
    bar.titleWidget = _titleView;
    bar.centerTitle = true;
    bar.actions = { _refresh, _add, _more };
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    _bar = DVAppBar::build(std::move(bar), this);
    _bar->setObjectName(QStringLiteral("asset_list_app_bar"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    // A refresh no server answered says so above the kept accounts.
    _failed = new ServerUnreachableNotice(this, ServerUnreachableNotice::Kind::Read);
    _failed->setRetry([self] {
        if (self)
            self->doRefresh(true);
    });
    column->addWidget(_failed);
    column->addWidget(_list, 1);

    // Coming back after more than kBackgroundRefreshMs asks the server again; a shorter absence
    // leaves the list as it is.
    _lifecycle = new PageLifecycleObserver(this, [self](qint64 awayMs) {
        if (self && awayMs > kBackgroundRefreshMs)
            self->doRefresh(true);
    });

    _spinner = new ActivityIndicator(10, {}, this);

    connect(&AssetAmountVisible::instance(), &AssetAmountVisible::changed, this, [this](bool shown) {
        _model->setAmountVisible(shown);
        rebuildRows();
        update();
    });
    // A repaint is enough here, and the rows are not rebuilt. The list's viewport is a widget of
    // its own and has to be asked separately.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        update();
        _list->viewport()->update();
    });
    connect(&SessionContext::instance(), &SessionContext::switchesChanged, this, [this] { rebuildRows(); });
    connect(&GracePeriodProviders::instance(), &GracePeriodProviders::reloadRequested, this,
        [this] { fireAndForget(loadGraceEntry(), "grace period entry"); });
    connect(&HomeSwitchProviders::instance().balanceSheetSwitchProvider, &SwitchProvider::changed, this,
        [this] { rebuildRows(); });

    initState();
    // Must follow the creation of all the widgets above, because it sets the eye, the buttons, the
    // spinner and the bar without checking them.
    rebuildRows();
    if (autoLoad)
        QTimer::singleShot(0, this, [this] { doRefresh(true); });
}

AssetListPage::~AssetListPage()
{
    dispose();
}

// Maps event names to refreshes. Those bound to `local` only read the local data again, those
// bound to `force` go to the server, and the grace period event reloads nothing but its own line.
EventMap AssetListPage::initEventBus()
{
    auto local = [this](const QVariant &) { doRefresh(false); };
    auto force = [this](const QVariant &) { doRefresh(true); };
    return {
        { QStringLiteral("asset.submit"), local },
        { QStringLiteral("asset.refresh_local"), local },
        { QStringLiteral("asset.refresh_force"), force },
        { QStringLiteral("account.change"),
            [this](const QVariant &) {
                // The new user's asset-record switch.
                HomeSwitchProviders::instance().balanceSheetSwitchProvider.reload();
                doRefresh(true);
            } },
        { QStringLiteral("install_refresh_loc"), local },
        { QStringLiteral("asset.group_changed"), local },
        { QStringLiteral("grace_period.refresh"),
            [this](const QVariant &) { fireAndForget(loadGraceEntry(), "grace period entry"); } },
    };
}

// Starts the refresh and returns without waiting for its end.
void AssetListPage::doRefresh(bool force)
{
    fireAndForget(refreshTask(force), "asset list refresh");
}

// Signed out, the list is emptied. Signed in, an unforced refresh reads only the local data, a
// forced one over an existing list asks only the server, and a forced one over an empty list does
// both, local data first.
QCoro::Task<> AssetListPage::refreshTask(bool force)
{
    QPointer<AssetListPage> self = this;
    if (!SessionContext::instance().signedIn()) {
        _loading = false;
        _refresh->stopRefresh();
        // Passing empty data runs the usual path, which clears the accounts of the last user and
        // takes the spinner away.
        updateList({});
        co_return;
    }
    _refresh->startRefresh();
    // With nothing on the page yet, the local accounts fill it while the server is still
    // answering.
    if (!force || _assetStat.assetList.empty()) {
        co_await refreshLocal();
        if (!self)
            co_return;
        if (!force) {
            _refresh->stopRefresh();
            co_return;
        }
    }
    auto fetch = ServerUnreachableNotice::post([&] { return _presenter->fetchServer(); });
    auto fetched = co_await std::move(fetch);
    if (!self)
        co_return;
    // Done before the result is looked at, so the button stops after success, failure and
    // cancellation alike.
    _refresh->stopRefresh();
    // The notice hears of success as well as failure; a cancelled request says nothing about the
    // server and leaves the notice alone.
    if (!fetched.cancelled())
        _failed->showAfterLoad(fetched);
    if (!fetched)
        co_return; // a failed list keeps what the page shows
    _groups = fetched.value().groups;
    updateList(std::move(fetched.value()));
}

QCoro::Task<> AssetListPage::refreshLocal()
{
    QPointer<AssetListPage> self = this;
    auto data = co_await _presenter->loadLocal();
    if (!self)
        co_return;
    _loading = false;
    if (data) {
        _groups = data.value().groups;
        updateList(std::move(data.value()));
    } else {
        // A failed read keeps the old statistics, yet the rebuild is needed: it is what swaps the
        // spinner for the list now that _loading is false.
        rebuildRows();
    }
    // Comes after the list is shown, so the accounts do not wait for the grace period. Awaiting it
    // also means that a forced refresh over an empty list asks the server only afterwards.
    co_await loadGraceEntry();
}

// Ends in one of three results: no line when the switch is off or the list fails or is empty, a
// line with "--" when no card has its reminder on, or else the name and days of one card.
QCoro::Task<> AssetListPage::loadGraceEntry()
{
    QPointer<AssetListPage> self = this;
    std::optional<GraceEntryLine> line;
    if (GracePeriodProviders::instance().switchOn()) {
        auto list = co_await GracePeriod::loadList();
        if (!self)
            co_return;
        if (list && !list.value().empty()) {
            GraceEntryLine entry { QString(), QStringLiteral("--") };
            for (const GracePeriodItem &item : list.value()) {
                if (!item.remindOn)
                    continue;
                entry.cardName = item.asset.name;
                entry.daysText = QString::number(item.currentGracePeriod) + S::common_money_space()
                    + dayUnitFor(item.currentGracePeriod);
                // The first card with its reminder on wins and periods are not compared, so the
                // order of the loaded list decides. For 40 days (off), 30 (on), 20 (on) the line
                // shows 30.
                break;
            }
            line = entry;
        }
    }
    // Called without a value too, which is how a line shown earlier disappears.
    setGraceEntry(line);
}

// The model only stores the line, and the rebuild brings it into the credit header.
void AssetListPage::setGraceEntry(std::optional<GraceEntryLine> line)
{
    _model->setGraceEntry(std::move(line));
    rebuildRows();
}

void AssetListPage::updateList(AssetListData data)
{
    // Copied here because `data` is moved from in the call below.
    _groups = data.groups;
    _loading = false;
    AssetListPageKit::adoptList(
        std::move(data), _groups, _assetStat, _balanceSheet, _convertSerial, this, [this] { rebuildRows(); },
        "asset list rates");
    // Rebuilds right away instead of leaving it to the callback handed over above, so the new
    // accounts and the cleared _loading show at once.
    rebuildRows();
}

// The one place that brings the page in line with its state. It may run at any time after
// construction and as often as needed, but each run resets the model and so closes an open row.
void AssetListPage::rebuildRows()
{
    _model->rebuild();
    // A model reset makes the view drop its index widgets, so the cards have to be installed again
    // after every rebuild.
    AssetListPageKit::installCards(
        _list, _model, &_assetStat, &_balanceSheet, this, [this] { rebuildRows(); });
    // Lays the rows out now instead of at the view's next delayed layout.
    _list->doItemsLayout();
    const bool shown = AssetAmountVisible::instance().visible();
    _eye->setGlyph(shown ? AssetGlyphButton::Glyph::EyeOpen : AssetGlyphButton::Glyph::EyeClosed);
    _eye->setToolTip(shown ? S::hide_amount() : S::show_amount());
    _eye->setSemanticsLabel(shown ? S::hide_amount() : S::show_amount());
    const bool signedIn = SessionContext::instance().signedIn();
    _refresh->setVisible(signedIn);
    _more->setVisible(signedIn);
    // List and spinner are never shown together; _loading decides between them.
    _list->setVisible(!_loading);
    _spinner->setVisible(_loading);
    layoutBar();
    // Comes last, once the buttons' visibility is settled and the new cards are in place.
    orderTabs();
}

void AssetListPage::orderTabs()
{
    AssetListPageKit::orderTabs({ _eye, _refresh, _add, _more }, _list, _model);
}

void AssetListPage::onRowClicked(const QModelIndex &index, QPoint pos)
{
    AssetListPageKit::tapRow(_model, &_assetStat, index.row(), pos, !_wide, this, [this] { rebuildRows(); });
}

void AssetListPage::openPage(RouteName page, QVariantMap params)
{
    // Pages open by route name; the ones this build lacks say so.
    NamedRoutes::push(page, params, this);
}

// Hide and sort come back to this page through the callbacks, while edit and delete are given
// none. The account is passed as a shared pointer, so it stays alive even if the rows are rebuilt
// in the meantime.
void AssetListPage::runSlideAction(int row, AssetSlideAction::Kind kind)
{
    AssetListPageKit::runSlideAction(
        _model->accountAt(row), kind, this, [this](auto account) { onHideAsset(std::move(account)); },
        [this](auto account) { onSortAsset(std::move(account)); });
}

void AssetListPage::onHideAsset(std::shared_ptr<Asset> account)
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.confirmText = S::common_confirm();
    o.cancelText = S::common_cancel();
    QPointer<AssetListPage> self = this;
    // The list may reload while the dialog is open, so the confirmation works on a copy of the
    // account as it was when the user chose to hide it. `account` must not be null.
    const Asset copy = *account;
    o.onConfirm = [self, copy] {
        if (self)
            self->doHideAsset(copy);
    };
    auto *dialog = DVDialogV2::text(S::asset_hide_tips(), S::asset_hide(), o);
    // The lambda captures nothing and takes its values as parameters on purpose: parameters are
    // kept in the coroutine's frame, while captures would vanish with the temporary lambda at the
    // first wait.
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("asset_hide_dialog"));
        }(this, dialog),
        "asset hide dialog");
}

void AssetListPage::doHideAsset(Asset account)
{
    // Local first: the list reloads on "asset.refresh_local"; a failed server
    // call puts the row back, and says so.
    fireAndForget(
        [](QPointer<AssetListPresenter> presenter, Asset a) -> QCoro::Task<> {
            // The presenter is a child of the page and goes with it, so it is held by a guarded
            // pointer. After the wait neither is used, and the message can still appear when the
            // page has closed.
            if (!presenter)
                co_return;
            const Done done = co_await presenter->toggleVisible(std::move(a));
            // A cancelled call is no failure to the user and stays silent.
            if (!done && !done.failure().cancelled())
                toast(S::common_operation_failed());
        }(_presenter, std::move(account)),
        "asset hide");
}

void AssetListPage::onSortAsset(std::shared_ptr<Asset> account)
{
    // A sheet in the desktop layout, else a page.
    const QWidget *window = this->window();
    // The layout is judged by the whole window, since the page itself may be narrower than that.
    openPage(Routes::kAssetSort,
        AssetListPageKit::sortArgs(
            *account, _groups, Responsive::isDesktop(QSizeF(window ? window->size() : size()))));
}

void AssetListPage::onAdd()
{
    if (!SessionContext::instance().signedIn()) {
        // Said, then the way to do it: the sign-in page.
        toast(S::login_check_not());
        openPage(Routes::kLoginV2);
        return;
    }
    openPage(Routes::kChooseAssetTypeSheetV2);
}

void AssetListPage::showMore()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    DVDialogV2Options o;
    o.title = S::common_more();
    o.content = content;
    // The confirm button bears the cancel text and has no handler, so it merely closes the menu.
    o.confirmText = S::common_cancel();
    o.dismissible = true;
    auto *dialog = new DVDialogV2(o);
    QPointer<AssetListPage> self = this;
    QPointer<DVDialogV2> box = dialog;
    // Used only while this method runs, so it may capture by reference. The button handlers live
    // longer and therefore hold the dialog and the action by value.
    auto option = [&](const QString &id, const QString &text, std::function<void()> action) {
        DVButtonV2Options b;
        b.type = DVButtonV2Type::secondary;
        b.text = text;
        b.semanticsIdentifier = id;
        // Closes the menu before the action runs; in the other order the pop could remove the page
        // that the action has just pushed.
        b.onPressed = [box, action] {
            if (box)
                if (Navigator *nav = Navigator::of(box))
                    nav->pop();
            action();
        };
        column->addWidget(new DVButtonV2(b));
    };
    option(QStringLiteral("asset_more_group"), S::asset_group_manage_short(), [self] {
        if (self)
            self->openPage(Routes::kAssetGroup);
    });
    option(QStringLiteral("asset_more_hidden"), S::asset_title_hide(), [self] {
        if (self)
            self->openPage(Routes::kHideAssetList);
    });
    // Read once for both the text and the action, so the entry does what it says: with the entry
    // open it offers to disable it and then sets false.
    const bool open = DebtLoanEntryWidget::isEntryOpen();
    option(QStringLiteral("asset_more_debtloan"), open ? S::debtloan_disabled() : S::debtloan_enabled(),
        [self, open] {
            // The setting is stored even if the page is gone; only the rebuild needs the page.
            DebtLoanEntryWidget::setEntryOpen(!open);
            if (self)
                self->rebuildRows();
        });
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("asset_more_dialog"));
        }(this, dialog),
        "asset list more dialog");
}

void AssetListPage::layoutBar()
{
    _bar->setVisible(_wide);
    // The spinner is in no layout, so it is sized and centred by hand: 20 wide on a page of 400,
    // it lands at x = 190. Raising it keeps it above the list.
    _spinner->adjustSize();
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->raise();
}

void AssetListPage::resizeEvent(QResizeEvent *)
{
    const bool wide = !Responsive::isMobile(QSizeF(size()));
    // Crossing the mobile width needs a full rebuild, because the slide ratio is stored in each
    // row. Other resizes keep the rows, and with them an open one.
    if (wide != _wide) {
        _wide = wide;
        _model->setNarrow(!_wide);
        rebuildRows();
    }
    layoutBar();
    // The cards are index widgets: they follow the new width at once.
    _list->doItemsLayout();
}

void AssetListPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The colour is read at each paint, so after a theme change update() is all the page
    // background needs.
    p.fillRect(rect(), pageBgColorV2(currentTheme()));
}
