#pragma once

#include "bean/asset.h"
#include "bean/asset_group.h"
#include "ui/asset/preview/asset_list_model.h"

#include <QListView>
#include <QPoint>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class AssetStat;
class BalanceSheet;
class QKeyEvent;
struct AssetListData;

// What the account list page and the home tab's account list do alike: the
// cards in their rows, a tap on a row, the row actions and the sort page's
// arguments. Each page gives its own list, model and statistics.
namespace AssetListPageKit {

// The look every account list takes: a transparent, frameless list that
// scrolls by pixel, without selection.
void setUpListView(QListView *view, AssetListModel *model);

// The totals header, the balance-sheet card, the debt and loan card and the
// empty list's hint, each into its row. Routes open from `page`;
// `rebuildRows` runs once a card changed what the list shows.
void installCards(QListView *list, AssetListModel *model, const AssetStat *stat, const BalanceSheet *sheet,
    QWidget *page, std::function<void()> rebuildRows);

// Takes a loaded list into `stat` and this month's `sheet` (the groups are
// the page's own copy of `data.groups`). When its rates need converting,
// the converted ones replace them later and `changed` runs again, unless
// the page went away or a newer list came first (`serial` counts lists).
void adoptList(AssetListData data, const std::vector<AssetGroup> &groups, AssetStat &stat,
    BalanceSheet &sheet, int &serial, QWidget *page, std::function<void()> changed, const char *what);

// A tap released at `pos` on `view`: while a row's actions are open, a tap
// on one of them runs it (`run(row, action)`) and any other tap only closes
// them; otherwise a tap on a row goes to `onClick` with its place in the row.
void releaseTap(QListView *view, AssetListModel *model, QPoint pos, const std::function<void(int, int)> &run,
    const std::function<void(const QModelIndex &, QPoint)> &onClick);

// An account list as a Tab stop of its own, the same on every page: a focus
// that came by keys starts on an account and marks the current account row
// with the kit's ring (a click's focus marks none); Up and Down move between
// the accounts, past headers and cards; Enter opens the current one through
// `open`. `listKey` says whether it used the key.
void listFocusIn(QListView *view, AssetListModel *model, Qt::FocusReason reason);
void listPressed(QListView *view);
bool listKey(QListView *view, AssetListModel *model, const QKeyEvent *e,
    const std::function<void(const QModelIndex &)> &open);
// The keys of a row whose actions are open: Escape closes them, Left and
// Right move between them, Enter or Space runs the marked one
// (`run(row, action)`, after they closed); any other key closes them and
// says it was not used.
bool slideKey(AssetListModel *model, const QKeyEvent *e, const std::function<void(int, int)> &run);
// Tab goes through the page as it reads: the controls of `bar` in order, the
// cards above the first account, the list, then the cards below it. The
// cards are made again with the rows, which would put them last.
void orderTabs(const QList<QWidget *> &bar, QListView *list, AssetListModel *model);

// What the account's detail route is given: the listed record itself (its
// shared-limit figures filled), or its id when it is not listed.
QVariantMap detailArgs(const std::shared_ptr<Asset> &listed, qint64 assetId);
// A tap at `pos` within row `row`: a group header folds or opens on its
// fold line and opens its grace-period or instalment line below it; an
// account opens its details. `mobile` goes to the grace-period list.
void tapRow(AssetListModel *model, AssetStat *stat, int row, QPoint pos, bool mobile, QWidget *page,
    const std::function<void()> &rebuildRows);

// A row action on `account` (none: the row holds no account): edit and
// delete open by route, hide and sort go to the page.
using AccountAction = std::function<void(std::shared_ptr<Asset>)>;
void runSlideAction(std::shared_ptr<Asset> account, AssetSlideAction::Kind kind, QWidget *page,
    const AccountAction &hide, const AccountAction &sort);

// The sort page's arguments for the accounts of `account`'s type and group.
QVariantMap sortArgs(const Asset &account, const std::vector<AssetGroup> &groups, bool asSheet);

} // namespace AssetListPageKit
