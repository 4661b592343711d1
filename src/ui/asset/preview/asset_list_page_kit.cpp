/*
 * Gives an account list page its behaviour around a QListView and its AssetListModel. Loaded
 * accounts go through adoptList, which fills the totals and the sheet and later refreshes them
 * with new rates; installCards then puts widgets on some rows, and orderTabs must follow it
 * because it looks those widgets up. Keys and taps are resolved to a row and end in a caller's
 * callback or a pushed route. Nothing is stored here: the current row lives in the view, the focus
 * mark in the delegate, the open slide in the model, and the figures in objects the caller owns.
 */
#include "ui/asset/preview/asset_list_page_kit.h"

#include "asset/asset_list_presenter.h"
#include "asset/asset_stat.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_balance_sheet_widget.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/asset/preview/debt_loan_entry_widget.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimer>

void AssetListPageKit::setUpListView(QListView *view, AssetListModel *model)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are not selected; the keyboard works on the view's current index instead, and the
    // delegate holds the mark that shows it.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // Cards, group headers and accounts share the list, so one row's height cannot stand for the
    // others.
    view->setUniformItemSizes(false);
    view->setModel(model);
    // The list paints its own page colour below the last row.
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

namespace {
bool isAccount(const AssetListModel *model, const QModelIndex &index)
{
    // The bounds are tested before rowAt, so an index left over from a longer list is refused
    // instead of read.
    return index.isValid() && index.row() < model->rowCount()
        && model->rowAt(index.row()).kind == AssetListRow::Account;
}
// The next account row after (`step` 1) or before (-1) the current one, the
// first (or last) without one; at either end it stays.
void moveCurrent(QListView *view, const AssetListModel *model, int step)
{
    const int rows = model->rowCount();
    const QModelIndex current = view->currentIndex();
    // Without a current row the start lies just outside the list: with 5 rows it is -1 going down
    // or 5 going up, so the loop first looks at row 0 or row 4.
    const int from = current.isValid() ? current.row() : (step > 0 ? -1 : rows);
    for (int r = from + step; r >= 0 && r < rows; r += step)
        if (model->rowAt(r).kind == AssetListRow::Account) {
            view->setCurrentIndex(model->index(r));
            view->scrollTo(view->currentIndex());
            return;
        }
}
bool focusMarked(const QListView *view)
{
    // With no delegate, or one of another class, the cast gives null and the list counts as
    // unmarked.
    auto *delegate = qobject_cast<AssetListDelegate *>(view->itemDelegate());
    return delegate && delegate->focusMarked();
}
void markFocus(QListView *view, bool marked)
{
    auto *delegate = qobject_cast<AssetListDelegate *>(view->itemDelegate());
    if (!delegate || delegate->focusMarked() == marked)
        return;
    delegate->setFocusMarked(marked);
    // The mark is a flag on the delegate, so the viewport has to be told to repaint; an unchanged
    // flag has already returned above.
    view->viewport()->update();
}
} // namespace

void AssetListPageKit::listFocusIn(QListView *view, AssetListModel *model, Qt::FocusReason reason)
{
    const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    // Focus that arrives by keys needs an account to act on. A current account is kept, so tabbing
    // away and back returns to the same row.
    if (byKeys && !isAccount(model, view->currentIndex()))
        moveCurrent(view, model, 1);
    // Back to the window (or out of a popup) keeps what the focus showed.
    markFocus(view, byKeys || (focusMarked(view) && reason != Qt::MouseFocusReason));
}

void AssetListPageKit::listPressed(QListView *view)
{
    // The current row is not touched here; the next arrow key sets the mark again through listKey.
    markFocus(view, false);
}

bool AssetListPageKit::slideKey(
    AssetListModel *model, const QKeyEvent *e, const std::function<void(int, int)> &run)
{
    // True means the key was used up. With no slide open the answer is false, and the caller can
    // offer the key to listKey.
    const int open = model->openSlideRow();
    if (open < 0)
        return false;
    const AssetListRow &row = model->rowAt(open);
    switch (e->key()) {
    case Qt::Key_Escape:
        model->closeSlide();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        // Stops at the first action: from 0, going left gives max(0, -1), which is 0 again.
        model->setSlideFocus(std::max(0, row.slideFocus - 1));
        return true;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        model->setSlideFocus(row.slideFocus + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // Read before closeSlide, while the row still describes the open slide. A negative focus,
        // meaning no action was reached yet, counts as action 0.
        const int action = std::max(0, row.slideFocus);
        // The actions close before the chosen one runs.
        model->closeSlide();
        if (run)
            run(open, action);
        return true;
    }
    default:
        // Any other key closes the slide but is reported as unused, so it can still do its normal
        // work, such as moving the current row.
        model->closeSlide();
        return false;
    }
}

bool AssetListPageKit::listKey(QListView *view, AssetListModel *model, const QKeyEvent *e,
    const std::function<void(const QModelIndex &)> &open)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        markFocus(view, true);
        moveCurrent(view, model, e->key() == Qt::Key_Down ? 1 : -1);
        // Up and Down are used up even at either end, where the current row stays.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Auto-repeat is refused, or holding Enter would open the same account again and again.
        if (isAccount(model, view->currentIndex()) && !e->isAutoRepeat() && open) {
            open(view->currentIndex());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void AssetListPageKit::orderTabs(const QList<QWidget *> &bar, QListView *list, AssetListModel *model)
{
    // Stays -1 when there is no account; every card then comes before the list in the chain.
    int firstAccount = -1;
    for (int r = 0; r < model->rowCount() && firstAccount < 0; ++r)
        if (model->rowAt(r).kind == AssetListRow::Account)
            firstAccount = r;
    QList<QWidget *> chain;
    for (QWidget *w : bar)
        if (w)
            chain << w;
    QList<QWidget *> below;
    for (int r = 0; r < model->rowCount(); ++r) {
        QWidget *card = list->indexWidget(model->index(r));
        if (!card)
            continue;
        // The list is a single tab stop for all its accounts, so cards are split around it. With
        // cards on rows 0, 1 and 9 and the first account on row 3, the order is bar, 0, 1, list,
        // 9.
        QList<QWidget *> &into = firstAccount >= 0 && r > firstAccount ? below : chain;
        if (card->focusPolicy() & Qt::TabFocus)
            into << card;
        for (QWidget *w : card->findChildren<QWidget *>())
            if (w->focusPolicy() & Qt::TabFocus)
                into << w;
    }
    chain << list << below;
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs,
    // front to back.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void AssetListPageKit::installCards(QListView *list, AssetListModel *model, const AssetStat *stat,
    const BalanceSheet *sheet, QWidget *page, std::function<void()> rebuildRows)
{
    // Becomes null when the page is destroyed, so a card callback that comes late does nothing.
    QPointer<QWidget> self = page;
    const auto open = [self](RouteName name, const QVariantMap &args) {
        if (self)
            NamedRoutes::push(name, args, self);
    };
    // A card that changed the rows asks for them once it has returned.
    const auto changed = [self, rebuildRows] {
        // The page is also the timer's context object, so destroying it before the timer fires
        // cancels the call.
        if (self)
            QTimer::singleShot(0, self, rebuildRows);
    };
    auto *header = new AssetTopHeaderWidget(stat, list->viewport());
    // The callback keeps the stat pointer and reads it at click time, so it sees the latest
    // figures; the stat must outlive the header.
    header->onCurrencyDetail = [open, stat] {
        if (!stat || !stat->hasMultipleCurrency())
            return;
        CurrencyMoneyMap totals;
        if (stat->totalSet)
            for (auto it = stat->totalSet->moneyMap.cbegin(); it != stat->totalSet->moneyMap.cend(); ++it)
                totals.emplace_back(it.key(), it.value());
        // The variants hold copies, so later changes to the stat do not reach the opened sheet.
        open(Routes::kCurrencySetDetailSheet,
            { { QStringLiteral("title"), S::currency_convert_detail_title() },
                { QStringLiteral("subTitle"), S::currency_update_tips() },
                { QStringLiteral("totals"), QVariant::fromValue(totals) },
                { QStringLiteral("priceMap"),
                    QVariant::fromValue(stat->priceMap ? *stat->priceMap : CurrencyPriceMap()) } });
    };
    // Row 0 is taken as the header's row without a lookup. The view owns each widget given to
    // setIndexWidget and disposes of it when another replaces it.
    list->setIndexWidget(model->index(0), header);
    const int sheetRow = model->rowOf(QStringLiteral("asset_balance_sheet_card"));
    if (sheetRow >= 0) {
        auto *sheetCard = new AssetBalanceSheetWidget(sheet, list->viewport());
        sheetCard->onOpen = [open] { open(Routes::kAssetTrend, {}); };
        sheetCard->onChanged = changed;
        list->setIndexWidget(model->index(sheetRow), sheetCard);
    }
    const int debtRow = model->rowOf(QStringLiteral("debt_loan_entry"));
    if (debtRow >= 0) {
        auto *debt = new DebtLoanEntryWidget(stat, list->viewport());
        debt->onChanged = changed;
        debt->onOpenHome = [open](int stype) {
            open(Routes::kDebtLoanHome,
                { { QStringLiteral("stype"), stype }, { QStringLiteral("status"), 0 } });
        };
        list->setIndexWidget(model->index(debtRow), debt);
    }
    const int footer = model->rowOf(QStringLiteral("asset_list_footer"));
    if (footer >= 0 && model->rowAt(footer).empty) {
        EmptyListHintOptions hint;
        hint.hint = S::asset_close_guide();
        hint.showIcon = false;
        hint.isV2 = true;
        auto *empty = new EmptyListHintWidget(hint, list->viewport());
        empty->setObjectName(QStringLiteral("asset_close_guide"));
        // A wrapped label under an alignment keeps its one-line size hint, so
        // its second line was cut; at the full width it asks for the height
        // its lines need, and its text stays centred by itself.
        if (QLabel *label = empty->hintLabel())
            empty->layout()->setAlignment(label, {});
        list->setIndexWidget(model->index(footer), empty);
    }
}

void AssetListPageKit::adoptList(AssetListData data, const std::vector<AssetGroup> &groups, AssetStat &stat,
    BalanceSheet &sheet, int &serial, QWidget *page, std::function<void()> changed, const char *what)
{
    // The first figures use the rates that came with the data. The callback is not run for them,
    // so the caller shows them itself.
    stat.setAssetList(std::move(data.accounts), Asset::statusNormal, true, true,
        { .customGroups = groups, .priceMap = data.rates });
    const QDate today = fromSeconds(nowSeconds()).date();
    sheet = BalanceSheet::newSheetFromAssetStat(stat, today.year(), today.month());
    // Raised before the early return, so even a list that needs no conversion outdates older
    // requests. If calls 1 and 2 overlap, the reply to call 1 finds the serial at 2 and is
    // dropped.
    const int mine = ++serial;
    if (!stat.priceMap || (!stat.needConvertCurrency() && stat.priceMap->size() <= 1))
        return;
    // The lambda captures nothing and takes everything as parameters: a coroutine copies its
    // parameters into its frame, while captures would die with the temporary lambda at the first
    // suspension. The raw pointers must stay valid as long as the page does.
    fireAndForget(
        [](QPointer<QWidget> owner, CurrencyPriceMap map, int mine, AssetStat *stat, BalanceSheet *sheet,
            int *serial, std::function<void()> changed) -> QCoro::Task<> {
            // The page may be destroyed during this wait, so the owner is tested before the
            // serial, which is read through a pointer.
            std::optional<CurrencyPriceMap> fresh = co_await CurrencyConvertor::startConvert(std::move(map));
            // Only the latest list takes new rates (the page's members are
            // gone with the page); rows and per-currency totals stay, only
            // the converted figures change. No rates at all change nothing.
            if (!owner || !fresh || fresh->empty() || mine != *serial)
                co_return;
            stat->priceMap = std::make_shared<const CurrencyPriceMap>(std::move(*fresh));
            // The date is taken again because the wait may have crossed into another month.
            const QDate now = fromSeconds(nowSeconds()).date();
            *sheet = BalanceSheet::newSheetFromAssetStat(*stat, now.year(), now.month());
            changed();
        }(page, *stat.priceMap, mine, &stat, &sheet, &serial, std::move(changed)),
        what);
}

void AssetListPageKit::releaseTap(QListView *view, AssetListModel *model, QPoint pos,
    const std::function<void(int, int)> &run, const std::function<void(const QModelIndex &, QPoint)> &onClick)
{
    const QModelIndex index = view->indexAt(pos);
    const int open = model->openSlideRow();
    // While a slide is open, a tap either runs one of its actions or closes it; it does not also
    // open the row beneath.
    if (open >= 0) {
        if (index.isValid() && index.row() == open) {
            const int action = assetSlideActionAt(
                view->visualRect(index), model->rowAt(open), assetRowStyle(currentTheme()), pos);
            if (action >= 0) {
                run(open, action);
                return;
            }
        }
        model->closeSlide();
        return;
    }
    // The position is passed relative to the row, as tapRow expects: a tap at y 265 on a row
    // starting at 240 arrives as 25.
    if (index.isValid() && onClick)
        onClick(index, pos - view->visualRect(index).topLeft());
}

QVariantMap AssetListPageKit::detailArgs(const std::shared_ptr<Asset> &listed, qint64 assetId)
{
    // The listed record carries the shared-limit figures the list worked
    // out; the table's copy has none of them.
    if (listed)
        return { { QStringLiteral("asset"), QVariant::fromValue(*listed) } };
    return { { QStringLiteral("id"), QString::number(assetId) } };
}

void AssetListPageKit::tapRow(AssetListModel *model, AssetStat *stat, int rowIndex, QPoint pos, bool mobile,
    QWidget *page, const std::function<void()> &rebuildRows)
{
    const AssetListRow &row = model->rowAt(rowIndex);
    const AssetRowStyle s = assetRowStyle(currentTheme());
    if (row.kind == AssetListRow::GroupHeader) {
        const int foldLineBottom = s.headerGap + s.headerHeight;
        // The gap above the header folds the group too. The function returns right after the
        // rebuild, so the row is not used once the rows may have changed.
        if (pos.y() <= foldLineBottom) {
            stat->toggleGroupVisible(row.itemIndex);
            rebuildRows();
            return;
        }
        const int boxTop = foldLineBottom + 1 + s.extraInset;
        const int line = (pos.y() - boxTop) / s.extraLineHeight;
        if (row.grace && line == 0)
            NamedRoutes::push(Routes::kGracePeriodList, { { QStringLiteral("mobile"), mobile } }, page);
        else if (!row.installmentText.isEmpty() && line == (row.grace ? 1 : 0))
            NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 0 } }, page);
        return;
    }
    if (row.kind == AssetListRow::Account)
        NamedRoutes::push(Routes::kAssetDetail, detailArgs(model->accountAt(rowIndex), row.assetId), page);
}

void AssetListPageKit::runSlideAction(std::shared_ptr<Asset> account, AssetSlideAction::Kind kind,
    QWidget *page, const AccountAction &hide, const AccountAction &sort)
{
    if (!account)
        return;
    // Built before the account is moved into a callback below, since it reads the id from it.
    const QVariantMap byId { { QStringLiteral("id"), QString::number(account->assetId) } };
    switch (kind) {
    case AssetSlideAction::Edit:
        NamedRoutes::push(Routes::kAssetEdit, byId, page);
        break;
    case AssetSlideAction::Delete:
        // Only opens the confirm dialog; nothing is deleted here.
        NamedRoutes::push(Routes::kAssetDeleteConfirmDialog, byId, page);
        break;
    case AssetSlideAction::Hide:
        hide(std::move(account));
        break;
    case AssetSlideAction::Sort:
        sort(std::move(account));
        break;
    }
}

QVariantMap AssetListPageKit::sortArgs(
    const Asset &account, const std::vector<AssetGroup> &groups, bool asSheet)
{
    QVariantMap args { { QStringLiteral("type"), account.type }, { QStringLiteral("stype"), -1 },
        { QStringLiteral("status"), 0 } };
    // A missing group and an empty id are treated alike: neither groupId nor groupName is sent.
    const QString groupId = account.groupId.value_or(QString());
    if (!groupId.isEmpty()) {
        args.insert(QStringLiteral("groupId"), groupId);
        // A group that is gone gives no name.
        for (const AssetGroup &g : groups)
            if (g.id == groupId)
                args.insert(QStringLiteral("groupName"), g.name);
    }
    args.insert(QStringLiteral("asSheet"), asSheet);
    return args;
}
