/*
 * Shows the accounts of one fixed status as a list, with an empty state in its place when there
 * are none. Data enters through _doRefresh, which the first load, the app bar button, the pull
 * gesture and two bus events start; it passes its results to _updateList, which fills _assetStat
 * and has the model rebuild its rows. Taps and slide actions go the other way, from a row index
 * through the model to a route or to _doHideAsset. The coroutines, and the constructor's callbacks
 * that use the page, hold it through a QPointer, since it may be destroyed while they wait.
 */
#include "ui/asset/preview/hide_asset_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_list_page_kit.h"
#include "ui/asset/preview/asset_list_view.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

HideAssetListPage::HideAssetListPage(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new HideAssetListPresenter(this))
    , _model(new AssetListModel(this))
{
    setObjectName(QStringLiteral("hide_asset_page"));
    _model->setWithCards(false);
    _model->setShowHideLabel(false);
    // The model gets the address of the page's own AssetStat, so whoever changes that object calls
    // rebuild() afterwards to bring the rows in line.
    _model->setStat(&_assetStat);
    _model->setSlideActions(
        { AssetSlideAction::Edit, AssetSlideAction::Delete, AssetSlideAction::Hide, AssetSlideAction::Sort });
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<HideAssetListPage> self = this;
    _list = new AssetListView(_model, this);
    _list->setObjectName(QStringLiteral("hide_asset_list"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setUniformItemSizes(false);
    _list->setModel(_model);
    _list->setItemDelegate(new AssetListDelegate(_list));
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // row.itemIndex, not the view's row number, identifies a group to _assetStat. Nothing reads
    // row after rebuild(), which may replace what it refers to.
    _list->onClick = [self](const QModelIndex &index, QPoint) {
        if (!self)
            return;
        const AssetListRow &row = self->_model->rowAt(index.row());
        if (row.kind == AssetListRow::GroupHeader) {
            self->_assetStat.toggleGroupVisible(row.itemIndex);
            self->_model->rebuild();
            return;
        }
        if (row.kind != AssetListRow::Account)
            return;
        const auto a = self->_model->accountAt(index.row());
        // Other account types have no detail page to open from here, so a tap on them does
        // nothing.
        if (a && (a->type == Asset::typeCredit || a->isCommon()))
            NamedRoutes::push(Routes::kAssetDetail, AssetListPageKit::detailArgs(a, a->assetId), self);
    };
    // Reuses the click handler with an empty point, which is fine because that handler ignores its
    // point.
    _list->onOpen = [self](const QModelIndex &index) {
        if (self && self->_list->onClick)
            self->_list->onClick(index, QPoint());
    };
    // The view reports an action by its position in the row's slideActions, while runAction takes
    // its kind, so the position is looked up here. A row outside the model, or a position past the
    // end of that row's actions, does nothing.
    _list->onSlideAction = [self](int row, int action) {
        if (self && row >= 0 && row < self->_model->rowCount()
            && action < self->_model->rowAt(row).slideActions.size())
            self->runAction(row, self->_model->rowAt(row).slideActions[action].kind);
    };
    DVAppBarOptions bar;
    bar.title = S::asset_title_hide();
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    bar.actions << new DVRefreshAppBarButton(
        [self] {
            if (self)
                fireAndForget(self->_doRefresh(true), "hidden accounts refresh");
        },
        QStringLiteral("hide_asset_refresh"));
    _help = AssetHelpDoc::barButton(
        QStringLiteral("hide_asset_help"),
        [] { return AssetHelpDoc::settingUrl(QString::fromLatin1(AssetHelpDoc::kHiddenGuideSetting)); },
        S::asset_title_hide());
    // Shown only while the page has rows.
    _help->hide();
    bar.actions << _help;
    col->addWidget(DVAppBar::build(bar, this));
    col->addWidget(_list, 1);
    DVRefreshIndicatorOptions pull;
    // Awaits the refresh instead of starting it with fireAndForget, so the task given to the
    // indicator ends when the refresh does.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_doRefresh(true);
    };
    new DVRefreshIndicator(_list, std::move(pull));
    _list->watchGestures();
    // The empty state and its help line under it: a tap anywhere on them
    // opens the guide.
    auto *empty = new DVTappable(this);
    empty->setSemantics(QStringLiteral("hide_asset_empty"),
        S::asset_hide_empty() + QStringLiteral("，") + S::asset_hide_guide());
    empty->setOnTap([] {
        AssetHelpDoc::open(AssetHelpDoc::settingUrl(QString::fromLatin1(AssetHelpDoc::kHiddenGuideSetting)),
            S::asset_title_hide());
    });
    empty->setCursor(Qt::PointingHandCursor);
    auto *emptyCol = new QVBoxLayout(empty);
    emptyCol->setContentsMargins(0, 0, 0, 0);
    emptyCol->setSpacing(12);
    emptyCol->addStretch(1);
    EmptyListHintOptions hint;
    hint.title = S::asset_hide_empty();
    auto *hintWidget = new EmptyListHintWidget(hint, empty);
    // Mouse events pass through the hint, and through the guide label below, to the tappable
    // parent; otherwise the child would be the one to receive the press.
    hintWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyCol->addWidget(hintWidget, 0, Qt::AlignHCenter);
    auto *guide = themedLabel(
        S::asset_hide_guide(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), empty);
    guide->setObjectName(QStringLiteral("hide_asset_guide"));
    QFont underlined = guide->font();
    underlined.setUnderline(true);
    guide->setFont(underlined);
    guide->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyCol->addWidget(guide, 0, Qt::AlignHCenter);
    emptyCol->addStretch(1);
    _empty = empty;
    // The list and this widget both have stretch 1, but _updateList shows just one of them, and a
    // hidden widget takes no room in the layout.
    col->addWidget(_empty, 1);
    _empty->hide();
    // Comes after the child widgets are built, because a refresh ends in _updateList, which uses
    // _list, _empty and _help.
    initState();
    // The zero timer lets the constructor return before loading starts. With autoLoad off, the
    // page stays without rows until a later _doRefresh.
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_doRefresh(false), "hidden accounts load");
        });
}

HideAssetListPage::~HideAssetListPage()
{
    // Called here, while the object is still a HideAssetListPage with its members alive; in a base
    // destructor this class's overrides could no longer be reached.
    dispose();
}

EventMap HideAssetListPage::initEventBus()
{
    QPointer<HideAssetListPage> self = this;
    // Counts as an automatic refresh, so local data is shown first and a fetch follows only if
    // _doRefresh finds one needed.
    const auto refresh = [self](const QVariant &) {
        if (self)
            fireAndForget(self->_doRefresh(false), "hidden accounts event");
    };
    return { { QStringLiteral("asset.refresh_local"), refresh },
        { QStringLiteral("asset.submit"), refresh } };
}

// Turns a result into rows: the stat is filled first, then the model rebuilds from it. Whether the
// page is empty is judged by the stat's itemList, not by data.accounts, so it matches what the
// stat made of the data.
void HideAssetListPage::_updateList(const AssetListData &data)
{
    AssetStat::Options o;
    o.customGroups = data.groups;
    o.priceMap = data.rates;
    _assetStat.setAssetList(data.accounts, HideAssetListPresenter::kStatus, false, true, o);
    _model->setAmountVisible(AssetAmountVisible::instance().visible());
    _model->rebuild();
    const bool empty = _assetStat.itemList.empty();
    _list->setVisible(!empty);
    _empty->setVisible(empty);
    _help->setVisible(!empty);
}

// An automatic refresh shows local data first and then decides whether to fetch; one asked for by
// the user skips the local read and goes straight to the fetch. Signed out, both just clear the
// page.
QCoro::Task<> HideAssetListPage::_doRefresh(bool byUser)
{
    QPointer<HideAssetListPage> self = this;
    if (!SessionContext::instance().signedIn()) {
        _updateList({});
        co_return;
    }
    if (!byUser) {
        const auto local = co_await _presenter->loadHiddenLocal();
        // The page may have gone during the wait, so self is tested before any member is touched.
        // A failed local read keeps the current rows and still goes on to the fetch decision.
        if (!self)
            co_return;
        if (local)
            _updateList(local.value());
    }
    // For example, an automatic refresh that found three accounts locally stops here unless
    // isStale() is true, while one that found none fetches even when the data is not stale.
    const bool needed = byUser || _assetStat.itemList.empty() || HideAssetListPresenter::isStale();
    if (!needed)
        co_return;
    const auto fresh = co_await _presenter->fetchHidden();
    // A failed fetch leaves the rows already on screen.
    if (self && fresh)
        _updateList(fresh.value());
}

// Takes the account by value, so it stays valid across the wait whatever happens to the caller's
// copy. Success changes no rows here; they change with the next refresh. A cancelled attempt is
// not reported as a failure.
QCoro::Task<> HideAssetListPage::_doHideAsset(Asset account)
{
    QPointer<HideAssetListPage> self = this;
    const Done done = co_await _presenter->toggleVisible(std::move(account));
    if (self && !done && !done.failure().cancelled())
        toast(S::common_operation_failed());
}

// The row is resolved to its account at once, so the callbacks work on that account and not on a
// row number that a rebuild could shift.
void HideAssetListPage::runAction(int row, int kind)
{
    AssetListPageKit::runSlideAction(
        _model->accountAt(row), AssetSlideAction::Kind(kind), this,
        [this](std::shared_ptr<Asset> a) { fireAndForget(_doHideAsset(*a), "show account again"); },
        [this](std::shared_ptr<Asset> a) {
            // The sheet is chosen by the size of the whole window, with the page's own size as the
            // fallback.
            const QWidget *w = window();
            NamedRoutes::push(Routes::kAssetSort,
                { { QStringLiteral("type"), a->type }, { QStringLiteral("stype"), -1 },
                    { QStringLiteral("status"), a->status },
                    { QStringLiteral("groupId"), a->groupId.value_or(QString()) },
                    { QStringLiteral("asSheet"), Responsive::isDesktop(QSizeF(w ? w->size() : size())) } },
                this);
        });
}

// The list's background is transparent, so the page colour is painted here, read from the current
// theme at each paint.
void HideAssetListPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
