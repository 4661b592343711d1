#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "core/home_page/home_switch_providers.h"
#include "ui/billlist/bill_item_row.h"
#include "ui/billlist/bill_row_data.h"

#include <QAbstractListModel>
#include <QMetaType>

#include <functional>
#include <memory>
#include <vector>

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
    // The inputs every bill row of this list is made with (batch form,
    // dates, look); the group headers follow `groupOptions`.
    void setRowOptions(BillItemOptions options);
    const BillItemOptions &rowOptions() const { return _options; }
    void setGroupOptions(BillGroupOptions options);
    // The display switches the rows were made with; they follow the
    // providers while the model lives.
    const BillDisplaySettings &displaySettings() const { return _settings; }

    // The list's own operations, announced to the views.
    void refresh(QList<Bill> bills, bool sortByTimeDesc = true);
    void append(const QList<Bill> &bills);
    bool update(const Bill &bill);
    bool remove(const Bill &bill);
    // Groups fold only in a collapsible list; folding rebuilds the rows.
    void setCollapsible(bool collapsible);
    void toggleCollapse(int row);

    // Shows the rows a page at a time as the view scrolls to the end
    // (canFetchMore, fetchMore): a period of 200,000 bills lays out and
    // formats only what is looked at. 0, the default, shows every row.
    void setPageRows(int rows);
    // Shows every row up to `row` (scrolling to a place further down).
    void ensureRowShown(int row);
    // Rows of the list, shown or not; rowAt takes any of them.
    int totalRows() const { return int(_list->items().size()); }
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    const BillListRow &rowAt(int row) const { return _list->items().at(row); }
    // Display texts are made once per change of the list, not per paint.
    const BillRowData &rowData(int row) const { return _rows.at(size_t(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void rebuildRows(int keepShown = 0);
    void showRows(int count);
    void restyle();
    BillRowData makeRowData(int row) const;
    template<typename F> void changeAll(F &&f);

    std::unique_ptr<BillListCore> _list;
    std::vector<int> _groupRow;
    std::vector<BillRowData> _rows; // of the shown rows
    int _pageRows = 0;
    IconResolver _icon;
    BillItemOptions _options;
    BillGroupOptions _groupOptions;
    BillDisplaySettings _settings;
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};
