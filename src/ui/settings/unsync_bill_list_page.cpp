/*
 * Lists the bills that have not been synced yet and lets the user push them at once. The
 * constructor builds the app bar, the list and an empty hint, then starts reload(), which fills
 * the model and picks which of the two to show. The push button runs a sync but does not touch the
 * list itself; the sync's success event calls reload() again. Both coroutines check that the page
 * still exists after waiting.
 */
#include "ui/settings/unsync_bill_list_page.h"

#include "bean/billlist/range_bill_list_day.h"
#include "core/async/fire_and_forget.h"
#include "core/settings/unsync_bills.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

UnSyncBillListPage::UnSyncBillListPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unsync_bill_list_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _title = new QLabel(S::title_un_sync_bills());
    _title->setObjectName(QStringLiteral("unsync_bill_title"));
    _title->setFont(currentTheme().font(TextRole::AppBarTitle));
    // The list is created before the app bar because the bar's options need it as the scroll
    // target.
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("unsync_bill_list"));
    DVAppBarOptions bar;
    bar.titleWidget = _title;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    // Sends the listed changes now instead of waiting for the next sync; the
    // list empties itself as the sync announces its success.
    QPointer<UnSyncBillListPage> page = this;
    _push = new DVRefreshAppBarButton(
        [page] {
            if (page)
                fireAndForget(page->pushNow(), "unsynced bills push");
        },
        QStringLiteral("unsync_push_button"));
    bar.actions = { _push };
    col->addWidget(DVAppBar::build(bar, this));
    _model = new BillListModel(std::make_unique<RangeBillListDay>(false), this);
    _list->setModel(_model);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    // Both the list and the empty hint start hidden, so nothing claims the list is empty before
    // the first load has finished.
    _list->hide();
    QPointer<UnSyncBillListPage> self = this;
    const auto open = [self](const QModelIndex &i) {
        if (!self || !i.isValid())
            return;
        const BillListRow &row = self->_model->rowAt(i.row());
        // Rows that carry no bill are ignored.
        if (row.bill)
            openBillRow(self, *row.bill);
    };
    // Enter (and, where the style says so, a single click) activates a row.
    connect(_list, &QListView::activated, this, open);
    // Where the style activates items on a single click, the activated signal already opens the
    // bill. This handler then stays out, or one click would open it twice.
    connect(_list, &QListView::clicked, this, [self, open](const QModelIndex &i) {
        if (self
            && !self->_list->style()->styleHint(
                QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, self->_list))
            open(i);
    });
    col->addWidget(_list, 1);
    _empty = new EmptyListHintWidget({}, this);
    _empty->hide();
    col->addWidget(_empty, 1);
    initState();
    fireAndForget(reload(), "unsynced bills");
}

EventMap UnSyncBillListPage::initEventBus()
{
    QPointer<UnSyncBillListPage> self = this;
    return { { QStringLiteral("bill.on_sync_success"), [self](const QVariant &) {
                  if (self)
                      fireAndForget(self->reload(), "unsynced bills reload");
              } } };
}

QString UnSyncBillListPage::title() const
{
    return _title->text();
}

QCoro::Task<> UnSyncBillListPage::reload()
{
    QPointer<UnSyncBillListPage> self = this;
    // Each call takes a new number, and only the latest may show its result. If load 1 is still
    // waiting when load 2 starts, _request is 2 and load 1 stops after its wait, even if it
    // finishes last.
    const quint64 request = ++_request;
    auto load = UnSyncBills::load();
    Result<QList<Bill>> bills = co_await std::move(load);
    if (!self || request != _request || !bills)
        co_return; // a failed read keeps what was shown
    // The count is taken first because the next line moves the bills into the model.
    const int count = int(bills.value().size());
    _model->refresh(std::move(bills).value());
    _loaded = true;
    _title->setText(count > 0
            ? S::title_un_sync_bills() + QStringLiteral("(") + QString::number(count) + QStringLiteral(")")
            : S::title_un_sync_bills());
    _list->setVisible(_model->rowCount() > 0);
    _empty->setVisible(_model->rowCount() == 0);
}

QCoro::Task<> UnSyncBillListPage::pushNow()
{
    QPointer<UnSyncBillListPage> self = this;
    // The button shows progress from before the wait until the sync returns.
    _push->startRefresh();
    co_await DataSyncerV2::instance().startSync(true);
    if (self)
        _push->stopRefresh();
}
