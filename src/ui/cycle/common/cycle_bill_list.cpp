#include "ui/cycle/common/cycle_bill_list.h"

#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"

#include <QKeyEvent>
#include <QListView>

namespace cycle_bill_list_detail {
// Enter on a bill opens it as a click does.
class BillsView : public QListView {
public:
    using QListView::QListView;
    std::function<void(const QModelIndex &)> onOpen;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid() && onOpen) {
            onOpen(currentIndex());
            return;
        }
        QListView::keyPressEvent(e);
    }
};
} // namespace cycle_bill_list_detail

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
        if (const Bill *bill = model->rowAt(i.row()).bill)
            NamedRoutes::push(
                Routes::kBillPreviewSheet, { { QStringLiteral("bill"), QVariant::fromValue(*bill) } }, page);
    };
    QObject::connect(view, &QListView::clicked, page, [view](const QModelIndex &i) { view->onOpen(i); });
    return out;
}
