/*
 * Shows the bills of one import pack under a title and a summary with a sort button. The loader is
 * started with the pack id before the first refreshList(), and the edit and delete events and the
 * sort button all lead back to that same method. Each load refills the model, from which the title
 * count and the summary are then taken.
 */
#include "ui/bill/list/pack/bill_list_by_pack_page.h"

#include "bean/billlist/range_bill_list_day.h"
#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/common/sort/sort_time_icon.h"
#include "ui/import/import_styles.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

BillListByImportPack::BillListByImportPack(qint64 packId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bill_list_by_pack_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = new QLabel(titleFor(std::nullopt));
    _title->setObjectName(QStringLiteral("bill_list_by_pack_title"));
    _title->setFont(currentTheme().font(TextRole::AppBarTitle));
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("bill_list_by_pack_list"));
    DVAppBarOptions bar;
    bar.titleWidget = _title;
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    column->addWidget(DVAppBar::build(bar, this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(ImportStyles::kPagePadding.left(), 0, ImportStyles::kPagePadding.right(), 0);
    body->setSpacing(0);
    _summary = new BillListStatSummaryWidget({}, this);
    _summary->setObjectName(QStringLiteral("bill_list_by_pack_summary"));
    _summary->hide();
    body->addWidget(_summary);
    _model = new BillListModel(std::make_unique<RangeBillListDay>(true), this);
    BillItemOptions rows = _model->rowOptions();
    rows.showDate = false;
    _model->setRowOptions(rows);
    _list->setModel(_model);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    connect(_list, &QListView::activated, this, [this](const QModelIndex &i) {
        // Group rows share the list with the bills, so a row opens the preview only if it carries
        // a bill id and is not a group.
        if (const auto bill = i.data(BillListModel::BillIdRole);
            bill.isValid() && !i.data(BillListModel::IsGroupRole).toBool())
            fireAndForget(BillPreviewSheet::openById(this, bill.toLongLong()), "BillListByImportPack.open");
    });
    body->addWidget(_list, 1);
    column->addLayout(body, 1);
    _loader.start(packId);
    initState();
    fireAndForget(refreshList(), "BillListByImportPack.load");
}

BillListByImportPack::~BillListByImportPack()
{
    dispose();
}

QString BillListByImportPack::titleFor(std::optional<int> count)
{
    QString t = S::import_pack_detail();
    // Small packs show the bare title: a count of 5 adds nothing, 6 adds (6). No count, as before
    // loading or after a failed load, also leaves it bare.
    if (count && *count > 5)
        t += QStringLiteral("(") + QString::number(*count) + QStringLiteral(")");
    return t;
}

QString BillListByImportPack::title() const
{
    return _title->text();
}

EventMap BillListByImportPack::initEventBus()
{
    auto reload = [this](const QVariant &) { fireAndForget(refreshList(), "BillListByImportPack.reload"); };
    return { { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload } };
}

void BillListByImportPack::flipSort()
{
    _loader.flipSort();
    fireAndForget(refreshList(), "BillListByImportPack.sort");
}

QCoro::Task<> BillListByImportPack::refreshList()
{
    QPointer self = this;
    // Numbers the loads so that only the latest may touch the page. If the sort is flipped while
    // load 1 is waiting, load 2 starts, and 1 finds its number outdated and returns. The guard on
    // self is tested first because the page may be destroyed during the wait.
    const quint64 request = ++_request;
    // Read before the wait, so the rows are arranged by the direction this load began with.
    const bool desc = _loader.key().second;
    auto result = co_await _loader.load();
    if (!self || request != _request)
        co_return;
    _loaded = true;
    // A failed load empties the list instead of leaving old rows.
    _model->refresh(result ? result.value()->bills() : QList<Bill>(), desc);
    const int count = int(_model->list().bills().size());
    _title->setText(titleFor(result ? std::optional<int>(count) : std::nullopt));
    updateSummary();
}

void BillListByImportPack::updateSummary()
{
    QPointer self = this;
    BillListStatSummaryWidget::Fields f;
    f.title = S::import_summary();
    f.showCount = true;
    f.withTopMargin = true;
    f.sortIcon = sortTimeIcon(newestFirst());
    f.sortLabel = S::a11y_sort_by_time();
    f.idPrefix = QStringLiteral("bill_list_by_pack_summary");
    f.onSort = [self] {
        if (self)
            self->flipSort();
    };
    _summary->setFields(std::move(f));
    // The summary gets a pointer to the list inside the model, not a copy, so the model has to be
    // refreshed before this runs.
    _summary->setBillList(&_model->list());
    _summary->setVisible(!_model->list().bills().isEmpty());
}

void BillListByImportPack::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::Background));
}
