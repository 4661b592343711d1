/*
 * Shows the user's accounts as a list with a bar above it, and keeps both in step with sign-in,
 * window size and refreshes. A refresh takes a load number, reads local data, the server or both,
 * and passes the result to _updateList, which stores it and has the rows rebuilt. The list view
 * handles taps, slides and keys itself and reports what was chosen through callbacks set by the
 * page. The page can go away while a coroutine waits, so the coroutines hold it weakly and test it
 * again after waiting.
 */
#include "ui/home/mobile/home_asset_sub_page_v2.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_balance_sheet_widget.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_page_kit.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/asset/preview/debt_loan_entry_widget.h"
#include "ui/base/animations.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/lifecycle/page_lifecycle_observer.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/home/mobile/home_inset_scroll_bar.h"
#include "ui/home/mobile/home_top_glass.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/home/mobile/home_v2_scroll_gradient_overlay.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace homeassettab {
constexpr int kSide = 12;
// A horizontal move this long, and longer than the vertical one, is a slide.
constexpr int kDragStart = 8;
constexpr int kSettleMs = 180;

// Draws a row that is being slid at the offset the finger gives it, not the
// model's; every other row as the account list does.
class Delegate : public AssetListDelegate {
public:
    using AssetListDelegate::AssetListDelegate;
    // Gives a value just for the row being moved or settling; for other rows it is empty and the
    // model's own progress counts.
    std::function<std::optional<double>(int row)> progressOf;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (const std::optional<double> shown = progressOf ? progressOf(index.row()) : std::nullopt) {
            auto row = index.data(AssetListModel::RowRole).value<AssetListRow>();
            if (row.kind == AssetListRow::Account) {
                // The row is a copy, so the finger's offset changes this one painting and not the
                // model.
                row.slideProgress = *shown;
                paintAssetRow(*p, option.rect, row, assetRowStyle(currentTheme()));
                return;
            }
        }
        AssetListDelegate::paint(p, option, index);
    }
    // The card widgets fill their whole row, not the style's text area.
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        if (editor)
            editor->setGeometry(option.rect);
    }
};

// The account rows: a tap carries its position (a header tells its fold line
// from its extra lines); a horizontal drag slides a row's actions out under
// the finger and, on release, the row settles open or shut; a right click or
// the context-menu key opens them too, and a tap on one runs it. By keys it
// is a Tab stop as the account list page's list is: Up and Down move the
// current account, Enter opens it.
class ListView : public QListView {
public:
    ListView(AssetListModel *model, QWidget *parent)
        : QListView(parent)
        , _model(model)
    {
        // Scrolling moves the rows away from under the finger, so a drag in progress is dropped
        // and an open row is shut.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            cancelDrag();
            _model->closeSlide();
        });
        // After a reset the same row number can mean another account, so the remembered slide row
        // must not survive it.
        connect(_model, &QAbstractItemModel::modelReset, this, [this] { cancelDrag(); });
    }
    std::function<void(const QModelIndex &, QPoint)> onClick;
    std::function<void(int row, int action)> onSlideAction;
    // Enter on the current account row.
    std::function<void(const QModelIndex &)> onOpen;
    void setInsets(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }

    // How far the row is drawn open while a finger moves it or it settles.
    std::optional<double> shownProgress(int row) const
    {
        // The test for 0 or more matters because -1 stands for no sliding row and must not match
        // an invalid index.
        if (row >= 0 && row == _slideRow)
            return _shown;
        return std::nullopt;
    }
    bool sliding() const { return _sliding; }

protected:
    // A new width reaches the card widgets too, not only the painted rows
    // (the list keeps its first layout's widths for them otherwise).
    void resizeEvent(QResizeEvent *e) override
    {
        QListView::resizeEvent(e);
        updateEditorGeometries();
    }
    void focusInEvent(QFocusEvent *e) override
    {
        AssetListPageKit::listFocusIn(this, _model, e->reason());
        QListView::focusInEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        AssetListPageKit::listPressed(this);
        // Later moves are measured from here, and beginSlide looks up its row at this point.
        _press = e->position().toPoint();
        _sliding = false;
        _moved = false;
        QListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton)) {
            QListView::mouseMoveEvent(e);
            return;
        }
        const QPoint d = e->position().toPoint() - _press;
        // The first move past the limit decides the gesture. A move of (9, 3) starts a slide; one
        // of (3, 9) sets _moved, after which even a long sideways move in the same press stays an
        // ordinary drag. That is why _moved is updated after this test.
        if (!_sliding && !_moved && std::abs(d.x()) > kDragStart && std::abs(d.x()) > std::abs(d.y()))
            beginSlide();
        if (std::abs(d.x()) > kDragStart || std::abs(d.y()) > kDragStart)
            _moved = true;
        if (!_sliding) {
            QListView::mouseMoveEvent(e);
            return;
        }
        // Moving left opens the row. With actions 200 wide, a shut row pulled by -50 shows 0.25,
        // and an open row pushed back by 50 shows 0.75. The clamp stops the row at either end.
        setShown(std::clamp(_startProgress - d.x() / openWidth(), 0.0, 1.0));
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The base class gets the release first, so its own press handling ends even when the
        // release finishes a slide.
        QListView::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        if (_sliding) {
            _sliding = false;
            // At half or more the row goes on to open: 0.5 opens it, 0.49 shuts it.
            settle(_shown >= 0.5);
            return;
        }
        if (_moved) // a drag that was no slide is no tap either
            return;
        AssetListPageKit::releaseTap(
            this, _model, e->position().toPoint(), [this](int row, int action) { run(row, action); },
            onClick);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        // A right click means the row under the pointer, while the menu key has no useful position
        // and means the current row.
        const QModelIndex index
            = e->reason() == QContextMenuEvent::Mouse ? indexAt(e->pos()) : currentIndex();
        if (index.isValid() && _model->openSlide(index.row())) {
            // Puts the focus on the first action, so the keys can carry on from there.
            _model->setSlideFocus(0);
            e->accept();
        }
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // While a row is open the keys belong to its actions; with none open they move through the
        // accounts. Keys the helper does not take go to the base class.
        const int open = _model->openSlideRow();
        if (open < 0) {
            if (!AssetListPageKit::listKey(this, _model, e, onOpen))
                QListView::keyPressEvent(e);
            return;
        }
        if (!AssetListPageKit::slideKey(_model, e, [this](int row, int action) { run(row, action); }))
            QListView::keyPressEvent(e);
    }

private:
    void run(int row, int action)
    {
        // The row is shut before the callback, which may open a dialog or page or change the rows.
        _model->closeSlide();
        if (onSlideAction)
            onSlideAction(row, action);
    }
    // Only account rows with actions slide; another open row shuts first.
    void beginSlide()
    {
        // The row comes from the press point, because the pointer may have crossed into a
        // neighbouring row before the limit was reached.
        const QModelIndex pressed = indexAt(_press);
        if (!pressed.isValid())
            return;
        const AssetListRow &row = _model->rowAt(pressed.row());
        if (row.kind != AssetListRow::Account || row.slideActions.isEmpty())
            return;
        // A settling animation still running would keep writing its own progress over the
        // finger's.
        if (_settle)
            _settle->stop();
        // Read before closeSlide, since it also tells below whether the pressed row was already
        // open.
        const int open = _model->openSlideRow();
        if (open >= 0 && open != pressed.row())
            _model->closeSlide();
        // This only schedules a repaint. By the time it happens _slideRow names the new row, so
        // the old one is drawn from the model again.
        repaintRow(_slideRow);
        _slideRow = pressed.row();
        // A row that is already open starts at 1, so it does not jump shut when the finger takes
        // hold of it.
        _startProgress = open == _slideRow ? 1.0 : 0.0;
        _shown = _startProgress;
        _sliding = true;
    }
    // The width the actions take once fully out.
    double openWidth() const
    {
        // For a row 376 wide with a side margin of 12 and a slide ratio of 0.5 this is (376 - 24)
        // * 0.5 = 176. The lower bound of 1 keeps the division in mouseMoveEvent valid when the
        // row has no width.
        const QRect r = visualRect(_model->index(_slideRow));
        const double w
            = (r.width() - 2 * assetRowStyle(currentTheme()).marginH) * _model->rowAt(_slideRow).slideRatio;
        return std::max(1.0, w);
    }
    void setShown(double progress)
    {
        _shown = progress;
        repaintRow(_slideRow);
    }
    // From where the finger left it to fully open or shut, in step with the
    // model, which takes the same time to get there.
    void settle(bool open)
    {
        // Remembered for the end of the animation, when _slideRow may already name another row.
        const int row = _slideRow;
        // The model is told to shut only if it holds this very row open. A row pulled out a little
        // and let go was not open there, so only the drawing has to go back.
        if (open)
            _model->openSlide(row);
        else if (_model->openSlideRow() == row)
            _model->closeSlide();
        _settle = Animations::run(
            this, _shown, open ? 1.0 : 0.0, kSettleMs, QEasingCurve::OutCubic,
            [this](double v) { setShown(v); },
            [this, row] {
                // A new slide may have begun meanwhile, on this row or another; it must not be
                // cancelled by the end of the old animation.
                if (_slideRow == row && !_sliding)
                    cancelDrag();
            });
    }
    void cancelDrag()
    {
        if (_settle)
            _settle->stop();
        _sliding = false;
        // The row is cleared before the repaint, so it is drawn from the model's state. With no
        // slide going on the row is -1 and repaintRow ignores it, which lets this be called at any
        // time.
        const int row = _slideRow;
        _slideRow = -1;
        repaintRow(row);
    }
    void repaintRow(int row)
    {
        // The remembered row can lie past the end once the model has become shorter.
        if (row >= 0 && row < _model->rowCount())
            viewport()->update(visualRect(_model->index(row)));
    }

    AssetListModel *_model;
    QPoint _press;
    bool _moved = false;
    bool _sliding = false;
    int _slideRow = -1;
    double _startProgress = 0;
    double _shown = 0;
    QPointer<QVariantAnimation> _settle;
};

// One entry of the "More" sheet: a rounded row with its text.
class MoreEntry : public DVTappable {
public:
    MoreEntry(const QString &text, const QString &id, QWidget *parent = nullptr)
        : DVTappable(parent)
        , _text(text)
    {
        setSemantics(id, text);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return { 300, 52 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? selectedItemSoftBgColorV2(theme) : cardBgColorV2(theme));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(primaryTextColorV2(theme));
        p.setFont(theme.font(TextRole::BodyMedium));
        p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, _text);
    }

private:
    QString _text;
};

// The account is taken by value because the coroutine waits for the dialog long after the caller's
// own pointer may be gone.
QCoro::Task<> showHideDialog(QPointer<HomeAssetSubPageV2> page, Asset account)
{
    if (!page)
        co_return;
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.confirmText = S::common_confirm();
    o.cancelText = S::common_cancel();
    bool confirmed = false;
    // The flag lives in the coroutine's frame, which stays in place while the dialog is awaited,
    // so the reference holds during that time.
    o.onConfirm = [&confirmed] { confirmed = true; };
    auto *dialog = DVDialogV2::text(S::asset_hide_tips(), S::asset_hide(), o);
    co_await DVDialogV2::show(page, dialog, QStringLiteral("asset_hide_dialog"));
    // The tab may have been destroyed while the dialog was open, so it is tested a second time.
    if (page && confirmed)
        co_await page->doHideAsset(std::move(account));
}
} // namespace homeassettab

HomeAssetSubPageV2::HomeAssetSubPageV2(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new HomeAssetSubPagePresenter(this))
    , _model(new AssetListModel(this))
{
    setObjectName(QStringLiteral("home_asset_root"));
    setAccessibleName(S::asset_title_short());
    initState();
    // The model gets the address of the member, so _assetStat is changed in place and the model
    // then rebuilt.
    _model->setStat(&_assetStat);
    _model->setAmountVisible(AssetAmountVisible::instance().visible());
    _model->setSlideActions(
        { AssetSlideAction::Edit, AssetSlideAction::Delete, AssetSlideAction::Hide, AssetSlideAction::Sort });
    _model->setNarrow(true);

    auto *view = new homeassettab::ListView(_model, nullptr);
    view->setObjectName(QStringLiteral("home_asset_list"));
    AssetListPageKit::setUpListView(view, _model);
    auto *delegate = new homeassettab::Delegate(view);
    delegate->progressOf = [view](int row) { return view->shownProgress(row); };
    view->setItemDelegate(delegate);
    view->onClick = [this](const QModelIndex &index, QPoint pos) { onRowClicked(index, pos); };
    // Enter has no pointer position, so the row is opened as if tapped at its origin.
    view->onOpen = [this](const QModelIndex &index) { onRowClicked(index, QPoint()); };
    view->onSlideAction = [this](int row, int action) {
        // The numbers are checked against the rows as they are now, since they are used to index
        // both the model and its action list.
        if (row >= 0 && row < _model->rowCount() && action < _model->rowAt(row).slideActions.size())
            runSlideAction(row, _model->rowAt(row).slideActions[action].kind);
    };
    _list = view;

    QPointer<HomeAssetSubPageV2> self = this;
    DVRefreshIndicatorOptions pull;
    pull.edgeOffset = HomeV2Scaffold::kAppBarHeight;
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->doRefresh(true);
    };
    _pull = new DVRefreshIndicator(_list, std::move(pull));

    _appBarSlot = new QWidget;
    auto *barBox = new QVBoxLayout(_appBarSlot);
    barBox->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(homeassettab::kSide, 0, homeassettab::kSide, 0);
    // A refresh no server answered says so above the kept accounts.
    _failed = new ServerUnreachableNotice(body, ServerUnreachableNotice::Kind::Read);
    _failed->setRetry([self] {
        if (self)
            self->startRefresh(true);
    });
    bodyBox->addWidget(_failed);
    bodyBox->addWidget(_list);
    _scrollBar = new HomeInsetScrollBar(_list, body);
    auto *overlay = new HomeV2ScrollGradientOverlay(body, _list, true);
    auto *scaffold = new HomeV2Scaffold(_appBarSlot, overlay, true, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    _spinner = new ActivityIndicator(10, {}, this);

    // A short absence keeps the list as it is; one longer than kBackgroundRefreshMs asks the
    // server again.
    _lifecycle = new PageLifecycleObserver(this, [self](qint64 awayMs) {
        if (self && awayMs > kBackgroundRefreshMs)
            self->startRefresh(true);
    });
    connect(&AssetAmountVisible::instance(), &AssetAmountVisible::changed, this, [this](bool shown) {
        _model->setAmountVisible(shown);
        rebuildRows();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        update();
        _list->viewport()->update();
    });
    connect(&SessionContext::instance(), &SessionContext::switchesChanged, this, [this] { rebuildRows(); });

    // These come after the widgets above because they use them: the bar sets the insets of the
    // list and its scroll bar, and the rows switch the spinner.
    rebuildAppBar();
    rebuildRows();
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->startRefresh(true);
        });
}

HomeAssetSubPageV2::~HomeAssetSubPageV2()
{
    dispose();
}

EventMap HomeAssetSubPageV2::initEventBus()
{
    // A local refresh reads the stored accounts and stops there; a forced one goes on to the
    // server.
    auto local = [this](const QVariant &) { startRefresh(false); };
    auto force = [this](const QVariant &) { startRefresh(true); };
    return {
        { QStringLiteral("asset.submit"), local },
        { QStringLiteral("asset.refresh_local"), local },
        { QStringLiteral("asset.refresh_force"), force },
        { QStringLiteral("account.change"),
            [this](const QVariant &) {
                // The bar's buttons depend on being signed in, so it is rebuilt at once and does
                // not wait for the refresh.
                rebuildAppBar();
                startRefresh(true);
            } },
        { QStringLiteral("install_refresh_loc"), local },
        { QStringLiteral("asset.group_changed"), local },
    };
}

void HomeAssetSubPageV2::startRefresh(bool forceRefresh)
{
    fireAndForget(doRefresh(forceRefresh), "home asset tab refresh");
}

QCoro::Task<> HomeAssetSubPageV2::doRefresh(bool forceRefresh)
{
    QPointer<HomeAssetSubPageV2> self = this;
    // The number lets this load find out, after each wait, whether a newer one has started.
    const int load = _presenter->startLoad();
    // Signed out, the tab is emptied without asking the server, and the bar loses the buttons that
    // need an account.
    if (!SessionContext::instance().signedIn()) {
        _loading = false;
        _customGroups.clear();
        _updateList({}, load);
        rebuildAppBar();
        co_return;
    }
    if (_refreshButton)
        _refreshButton->startRefresh();
    // A forced refresh reads local data first only when there is nothing on screen, so that
    // accounts can show while the server answers. With accounts already shown it goes straight to
    // the server.
    if (!forceRefresh || _assetStat.assetList.empty()) {
        auto local = co_await _presenter->loadLocal();
        if (!self)
            co_return;
        _loading = false;
        // If the read failed or a newer load has started, this result is left out, but the rows
        // are still rebuilt because that swaps the spinner for the list.
        if (local && _presenter->isLatestLoad(load))
            _updateList(std::move(local.value()), load);
        else
            rebuildRows();
        if (!forceRefresh) {
            // A newer load may still be running, and then the button keeps turning for that one.
            if (_refreshButton && _presenter->isLatestLoad(load))
                _refreshButton->stopRefresh();
            co_return;
        }
    }
    auto fetch = ServerUnreachableNotice::post([&] { return _presenter->fetchServer(); });
    auto fetched = co_await std::move(fetch);
    if (!self)
        co_return;
    if (_refreshButton)
        _refreshButton->stopRefresh();
    // A cancelled request says nothing about the server, so the notice stays as it was.
    if (!fetched.cancelled())
        _failed->showAfterLoad(fetched);
    if (!fetched)
        co_return; // a failed list keeps what the tab shows
    if (!_presenter->isLatestLoad(load)) {
        // A newer load started while the server answered; it may have read
        // the table before these accounts were saved, so read it again.
        startRefresh(false);
        co_return;
    }
    _updateList(std::move(fetched.value()), load);
}

void HomeAssetSubPageV2::_updateList(AssetListData data, int load)
{
    _shownLoad = load;
    // Copied first, because data is moved from in the call below.
    _customGroups = data.groups;
    _loading = false;
    AssetListPageKit::adoptList(
        std::move(data), _customGroups, _assetStat, _balanceSheet, _convertSerial, this,
        [this] { rebuildRows(); }, "home asset tab rates");
    // The rows show at once; the callback above rebuilds them again when the helper calls it.
    rebuildRows();
}

void HomeAssetSubPageV2::rebuildAppBar()
{
    if (_appBar) {
        // Out of the tree at once, so nothing finds the old bar's controls.
        _appBar->hide();
        _appBar->setParent(nullptr);
        _appBar->deleteLater();
        _appBar = nullptr;
    }
    const bool signedIn = SessionContext::instance().signedIn();
    QPointer<HomeAssetSubPageV2> self = this;
    const auto add = [self] {
        if (self)
            self->_chooseAssetAddType();
    };
    const auto more = [self] {
        if (self)
            self->_showMoreDialog();
    };
    if (_mobile) {
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 8, 0);
        auto *glass = new HomeTopGlassContainer(18, 7, 32);
        auto *addButton
            = new HomeTopGlassIconButton(QStringLiteral("assets/nav/add.svg"), add, S::asset_add());
        addButton->setSemantics(QStringLiteral("asset_add_button"), S::asset_add());
        glass->row()->addWidget(addButton);
        // Signed out, the More button is left out but Add stays, and a tap on it then shows a
        // message instead of a page.
        if (signedIn) {
            glass->row()->addSpacing(4);
            auto *moreButton
                = new HomeTopGlassIconButton(QStringLiteral("assets/nav/more.svg"), more, S::common_more());
            moreButton->setSemantics(QStringLiteral("asset_more_button"), S::common_more());
            glass->row()->addWidget(moreButton);
        }
        row->addWidget(glass, 0, Qt::AlignVCenter);
        _appBar = subAppBar(S::asset_title_short(), { box }, {}, _appBarSlot);
        // The narrow bar has no refresh button. Clearing the pointer keeps doRefresh from using
        // the one that went with the old bar.
        _refreshButton = nullptr;
    } else {
        QList<QWidget *> actions;
        if (signedIn) {
            auto *refresh = new DVRefreshAppBarButton(
                [self] {
                    if (self)
                        self->startRefresh(true);
                },
                QStringLiteral("asset_refresh"));
            _refreshButton = refresh;
            actions.append(refresh);
        } else {
            _refreshButton = nullptr;
        }
        SimpleBarActionOptions a;
        a.svgAsset = QStringLiteral("assets/nav/add.svg");
        a.svgSize = 24;
        a.tooltips = S::asset_add();
        a.semanticsIdentifier = QStringLiteral("asset_add_button");
        a.semanticsLabel = S::asset_add();
        actions.append(DVAppBar::buildSimpleBarAction(add, a));
        if (signedIn) {
            SimpleBarActionOptions m;
            m.svgAsset = QStringLiteral("assets/nav/more.svg");
            m.svgSize = 24;
            m.tooltips = S::common_more();
            m.semanticsIdentifier = QStringLiteral("asset_more_button");
            m.semanticsLabel = S::common_more();
            actions.append(DVAppBar::buildSimpleBarAction(more, m));
        }
        DVAppBarOptions o;
        o.title = S::asset_title();
        o.centerTitle = true;
        o.actions = actions;
        o.tapScrollToTop = true;
        o.scrollArea = _list;
        o.automaticallyImplyLeading = false;
        _appBar = DVAppBar::build(std::move(o), _appBarSlot);
    }
    _appBar->setObjectName(QStringLiteral("home_asset_app_bar"));
    _appBarSlot->layout()->addWidget(_appBar);
    // The list starts under the bar and ends above the tab bar on a narrow
    // window; elsewhere it fills the page.
    const int top = _mobile ? HomeV2Scaffold::kAppBarHeight : 0;
    const int bottom = _mobile ? homeV2BottomContentInset() : 0;
    // The cast holds because the constructor sets _list to this class.
    static_cast<homeassettab::ListView *>(_list)->setInsets(top, bottom);
    _scrollBar->setInsets(top, bottom);
    // The new bar brought new controls, which have no place in the Tab order yet.
    orderTabs();
}

// Collects the bar's controls that accept Tab and links them with the list. It runs after the bar
// or the rows are rebuilt, as both can replace widgets in the chain.
void HomeAssetSubPageV2::orderTabs()
{
    QList<QWidget *> bar;
    if (_appBar)
        for (QWidget *w : _appBar->findChildren<QWidget *>())
            if (w->focusPolicy() & Qt::TabFocus)
                bar << w;
    AssetListPageKit::orderTabs(bar, _list, _model);
}

void HomeAssetSubPageV2::rebuildRows()
{
    // The model goes first, since the cards are placed on its rows; the layout follows once both
    // are there. The card callback leads back here, so a change made in a card takes the same
    // path.
    _model->rebuild();
    AssetListPageKit::installCards(
        _list, _model, &_assetStat, &_balanceSheet, this, [this] { rebuildRows(); });
    _list->doItemsLayout();
    // Exactly one of the list and the spinner is meant to show, and _loading decides which.
    _list->setVisible(!_loading);
    _spinner->setVisible(_loading);
    layoutSpinner();
    orderTabs();
}

std::optional<double> HomeAssetSubPageV2::slideShown(int row) const
{
    return static_cast<const homeassettab::ListView *>(_list)->shownProgress(row);
}

void HomeAssetSubPageV2::layoutSpinner()
{
    _spinner->adjustSize();
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->raise();
}

void HomeAssetSubPageV2::resizeEvent(QResizeEvent *)
{
    const QWidget *w = window();
    // The window's size decides the layout, not the tab's own, which can be narrower than the
    // window.
    const bool mobile = homeV2UseMobileLayout(QSizeF(w ? w->size() : size()));
    // The bar and the rows are rebuilt only when the layout kind changes; other resizes just lay
    // out the rows and centre the spinner again.
    if (mobile != _mobile) {
        _mobile = mobile;
        _model->setNarrow(mobile);
        rebuildAppBar();
        rebuildRows();
    }
    layoutSpinner();
    _list->doItemsLayout();
}

void HomeAssetSubPageV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), pageBgColorV2(currentTheme()));
}

void HomeAssetSubPageV2::onRowClicked(const QModelIndex &index, QPoint pos)
{
    AssetListPageKit::tapRow(_model, &_assetStat, index.row(), pos, _mobile, this, [this] { rebuildRows(); });
}

void HomeAssetSubPageV2::runSlideAction(int row, AssetSlideAction::Kind kind)
{
    // The row number becomes an account here, so a dialog or page opened from it does not depend
    // on rows that may be rebuilt later.
    AssetListPageKit::runSlideAction(
        _model->accountAt(row), kind, this, [this](auto account) { _onHideAsset(std::move(account)); },
        [this](auto account) { _onSortAsset(std::move(account)); });
}

void HomeAssetSubPageV2::_onHideAsset(std::shared_ptr<Asset> account)
{
    fireAndForget(homeassettab::showHideDialog(this, *account), "home asset tab hide");
}

QCoro::Task<> HomeAssetSubPageV2::doHideAsset(Asset account)
{
    QPointer<HomeAssetSubPageV2> self = this;
    // The account is moved in, so it must not be used after this. A failure shows a message unless
    // the request was cancelled.
    const Done done = co_await _presenter->hideAccount(std::move(account));
    if (!self)
        co_return;
    // The server kept the account as it was, and so did the presenter: say so.
    if (!done && !done.failure().cancelled())
        toast(S::common_error_failed());
}

void HomeAssetSubPageV2::_onSortAsset(std::shared_ptr<Asset> account)
{
    const QWidget *w = window();
    openPage(Routes::kAssetSort,
        AssetListPageKit::sortArgs(
            *account, _customGroups, Responsive::isDesktop(QSizeF(w ? w->size() : size()))));
}

void HomeAssetSubPageV2::_chooseAssetAddType()
{
    // The Add button shows even when signed out, so the check has to be made here.
    if (!SessionContext::instance().signedIn()) {
        toast(S::login_check_not());
        return;
    }
    openPage(Routes::kChooseAssetTypeSheetV2, { { QStringLiteral("showInstallment"), true } });
}

void HomeAssetSubPageV2::_showMoreDialog()
{
    QPointer<HomeAssetSubPageV2> self = this;
    std::function<QWidget *()> builder = [self]() -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("asset_more_sheet"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(12, 0, 12, 12);
        column->setSpacing(8);
        // This helper may capture by reference because it is used only while the builder runs. The
        // tap handler inside it runs later and therefore holds copies.
        const auto entry = [&](const QString &text, const QString &id, RouteName page) {
            auto *e = new homeassettab::MoreEntry(text, id);
            QPointer<QWidget> box = e;
            e->setOnTap([box, self, page] {
                // The sheet is closed before the page opens, so the page does not land on top of
                // it. The entry may go with the sheet, which is why the page is opened through
                // self.
                if (box)
                    if (Navigator *nav = Navigator::of(box))
                        nav->pop();
                if (self)
                    self->openPage(page);
            });
            column->addWidget(e);
        };
        entry(S::asset_group_manage_short(), QStringLiteral("asset_group_manage_entry"), Routes::kAssetGroup);
        entry(S::asset_title_hide(), QStringLiteral("asset_hidden_list_entry"), Routes::kHideAssetList);
        DVBottomSheetV2::Options o;
        o.title = S::common_more();
        o.child = content;
        return new DVBottomSheetV2(o);
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("asset_more_sheet");
    // The lambda captures nothing and takes its values as parameters. Parameters are kept in the
    // coroutine's frame, while captures would be lost with the temporary lambda at the end of this
    // statement, with the sheet still open.
    fireAndForget(
        [](QPointer<HomeAssetSubPageV2> page, std::function<QWidget *()> b,
            SheetV2Options so) -> QCoro::Task<> {
            if (page)
                co_await showSheetV2(page, std::move(b), std::move(so));
        }(this, std::move(builder), o),
        "home asset tab more");
}

void HomeAssetSubPageV2::openPage(RouteName page, QVariantMap params)
{
    NamedRoutes::push(page, params, this);
}
