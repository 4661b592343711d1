#pragma once

#include "bean/billlist/abs_range_bill_list.h"

#include <QAbstractListModel>
#include <QMetaType>

#include <functional>
#include <memory>
#include <vector>

// What one row of a bill list shows, read in one go by the delegate.
struct BillRowData {
    bool isGroup = false;
    // Group headers.
    QString groupTitle;
    QString groupTotal;
    bool collapsed = false;
    // Bills.
    qint64 billId = -1;
    int billType = 0;
    QString title;
    QString subtitle;
    QString moneyText;
    QString iconPath; // empty: the title's first letter on the circle
    QString placeholder; // that letter
    bool hasImages = false;
    bool lastInGroup = false;
};
Q_DECLARE_METATYPE(BillRowData)

// The rows of a grouped bill list (group headers and bills, in list order)
// as an item model. It owns the list; pages change it through the model so
// views and proxies hear of every change.
class BillListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        RowRole = Qt::UserRole + 1, // BillRowData
        IsGroupRole,
        BillIdRole,
        BillTypeRole,
        TitleRole,
        SubtitleRole,
        MoneyRole,
        MoneyTextRole,
        TimeRole,
        IconPathRole,
        GroupTitleRole,
        GroupTotalRole,
        CollapsedRole, // of a header: its group; of a bill: the group it sits in
        GroupRowRole, // the row of the header a row belongs to (its own row for a header)
    };

    // The icon of a bill's category; by default the category's own icon.
    using IconResolver = std::function<QString(const Bill &)>;

    explicit BillListModel(std::unique_ptr<BillListCore> list, QObject *parent = nullptr);
    ~BillListModel() override;

    const BillListCore &list() const { return *_list; }
    void setIconResolver(IconResolver resolver);

    // The list's own operations, announced to the views.
    void refresh(QList<Bill> bills, bool sortByTimeDesc = true);
    void append(const QList<Bill> &bills);
    bool update(const Bill &bill);
    bool remove(const Bill &bill);
    // Groups fold only in a collapsible list; folding rebuilds the rows.
    void setCollapsible(bool collapsible);
    void toggleCollapse(int row);

    const BillListRow &rowAt(int row) const { return _list->items().at(row); }
    // Display texts are made once per change of the list, not per paint.
    const BillRowData &rowData(int row) const { return _rows.at(size_t(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void rebuildRows();
    BillRowData makeRowData(int row) const;
    template<typename F> void changeAll(F &&f);

    std::unique_ptr<BillListCore> _list;
    std::vector<int> _groupRow;
    std::vector<BillRowData> _rows;
    IconResolver _icon;
};
