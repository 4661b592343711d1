/*
 * Builds a list view over a pack's bills and refills it on request. The view, model and records
 * are wired once; after that showCycleBills() reads the bills, stores their number in the records
 * and refreshes the model, whose group title uses that number. The request counter and loaded flag
 * in the records decide whether a finished read may replace what is on screen.
 */
#include "ui/cycle/common/cycle_bill_list.h"

#include "core/bill/bill_filter_lists.h"
#include "core/session/session_context.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"

#include <QKeyEvent>
#include <QListView>
#include <QPointer>

namespace cycle_bill_list_detail {
// Enter on a bill opens it as a click does.
class BillsView : public QListView {
public:
    using QListView::QListView;
    std::function<void(const QModelIndex &)> onOpen;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Without a current row or a handler, the key falls through to the normal list handling.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid() && onOpen) {
            onOpen(currentIndex());
            return;
        }
        QListView::keyPressEvent(e);
    }
};
} // namespace cycle_bill_list_detail

// The group copies the title function and the present `count`, so a later change of `count` does
// not reach a group already built.
std::unique_ptr<BillGroupSingle> CycleBillRecords::buildNewGroup(const Bill &)
{
    class Group : public BillGroupSingle {
    public:
        Group(std::function<QString(int)> title, int n)
            : _title(std::move(title))
            , _n(n)
        {
        }
        QString getTitle() override { return _title(_n); }

    private:
        std::function<QString(int)> _title;
        int _n;
    };
    return std::make_unique<Group>(_title, count);
}

CycleBillList makeCycleBillList(
    QWidget *page, const QString &objectName, std::function<QString(int count)> title)
{
    CycleBillList out;
    auto *view = new cycle_bill_list_detail::BillsView(page);
    out.view = view;
    view->setObjectName(objectName);
    auto records = std::make_unique<CycleBillRecords>(std::move(title));
    // The raw pointer is taken before the move hands ownership to the model; afterwards `records`
    // is null.
    out.records = records.get();
    auto *model = new BillListModel(std::move(records), page);
    out.model = model;
    BillItemOptions rows;
    rows.showDate = true;
    rows.fullDate = true;
    model->setRowOptions(rows);
    view->setModel(model);
    view->setItemDelegate(new BillListDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->onOpen = [page, model](const QModelIndex &i) {
        // A row that carries no bill opens nothing.
        if (const Bill *bill = model->rowAt(i.row()).bill)
            NamedRoutes::push(
                Routes::kBillPreviewSheet, { { QStringLiteral("bill"), QVariant::fromValue(*bill) } }, page);
    };
    QObject::connect(view, &QListView::clicked, page, [view](const QModelIndex &i) { view->onOpen(i); });
    return out;
}

QCoro::Task<std::optional<int>> showCycleBills(CycleBillList list, qint64 packId)
{
    // The records live with the model, which lives with the page.
    QPointer<BillListModel> model = list.model;
    CycleBillRecords *records = list.records;
    // Numbers this read. If read 1 is still waiting when read 2 starts, the counter stands at 2,
    // so read 1 fails the comparison below and is dropped, whichever finishes first.
    const quint64 request = ++records->request;
    auto load = BillFilterLists::loadImportPack(SessionContext::instance().loginUserId(), packId, true);
    const Result<QList<Bill>> bills = co_await std::move(load);
    // The model is tested first because it owns the records: once it is gone, `records` dangles
    // and must not be read.
    if (!model || request != records->request)
        co_return std::nullopt;
    // A failed read keeps what is shown.
    if (!bills && records->loaded)
        co_return std::nullopt;
    // A failed first read goes on with an empty list: it shows no bills, returns 0 and still sets
    // `loaded`.
    const QList<Bill> shown = bills ? bills.value() : QList<Bill>();
    records->loaded = true;
    // Set before refresh(), since a group copies the count when it is built.
    records->count = int(shown.size());
    model->refresh(shown);
    co_return int(shown.size());
}
