/*
 * Turns a grouped bill list into flat rows whose display texts are built ahead, so data() mostly
 * looks them up. A change to the bills or their folding runs inside changeAll, which resets the
 * views; rebuildRows then finds the header above each row and showRows builds the texts. Two
 * counts matter: rowAt and _groupRow cover the whole list, while rowCount and _rows cover only the
 * shown rows. Paging moves the second count towards the first through fetchMore and
 * ensureRowShown.
 */
#include "ui/billlist/bill_list_model.h"

#include "utils/date_utils.h"

BillListModel::BillListModel(std::unique_ptr<BillListCore> list, QObject *parent)
    : QAbstractListModel(parent)
    , _list(std::move(list))
{
    auto &switches = HomeSwitchProviders::instance();
    for (SwitchProvider *p : { &switches.billShowIconSwitchProvider, &switches.billFullCategorySwitchProvider,
             &switches.billRemarkFirstSwitchProvider }) {
        _watches.push_back(p->watch());
        connect(p, &SwitchProvider::changed, this, &BillListModel::restyle);
    }
    _settings = BillDisplaySettings::current();
    rebuildRows();
}

void BillListModel::restyle()
{
    const BillDisplaySettings now = BillDisplaySettings::current();
    // Three providers share this slot, so a signal that leaves the settings as they were costs no
    // reset and the views keep their state.
    if (now == _settings)
        return;
    _settings = now;
    // Heights change with the switches: views lay the rows out again.
    changeAll([] {});
}

void BillListModel::setRowOptions(BillItemOptions options)
{
    _options = std::move(options);
    changeAll([] {});
}

void BillListModel::setGroupOptions(BillGroupOptions options)
{
    _groupOptions = options;
    changeAll([] {});
}

BillListModel::~BillListModel() = default;

void BillListModel::setIconResolver(IconResolver resolver)
{
    _icon = std::move(resolver);
    // The list and the page size are unchanged, so the rebuild gives as many rows as before and
    // dataChanged is enough without a reset.
    rebuildRows(rowCount());
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

template<typename F> void BillListModel::changeAll(F &&f)
{
    // The list rebuilds its rows on every change, so its row pointers do not
    // survive one: views start again from the new rows, as far down as they
    // were shown.
    const int shown = rowCount();
    // Both f and the rebuild sit inside the reset, so no view is told of the new list while _rows
    // still describes the old one.
    beginResetModel();
    f();
    rebuildRows(shown);
    endResetModel();
}

void BillListModel::setPageRows(int rows)
{
    _pageRows = std::max(0, rows);
    // From the first page again.
    beginResetModel();
    rebuildRows();
    endResetModel();
}

bool BillListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() < totalRows();
}

void BillListModel::fetchMore(const QModelIndex &parent)
{
    // With pages of 50 and 120 rows in the list, 50 shown rows give row 99, so rows 50 to 99 are
    // added; the next call asks for row 149 and ensureRowShown cuts it to the last 20.
    if (canFetchMore(parent))
        ensureRowShown(rowCount() + std::max(1, _pageRows) - 1);
}

void BillListModel::ensureRowShown(int row)
{
    const int want = std::min(row + 1, totalRows());
    // This also catches a negative row and keeps beginInsertRows from getting an empty range.
    if (want <= rowCount())
        return;
    beginInsertRows(QModelIndex(), rowCount(), want - 1);
    showRows(want);
    endInsertRows();
}

void BillListModel::showRows(int count)
{
    _rows.reserve(size_t(count));
    for (int i = int(_rows.size()); i < count; ++i)
        _rows.push_back(makeRowData(i));
}

void BillListModel::refresh(QList<Bill> bills, bool sortByTimeDesc)
{
    changeAll([&] { _list->refresh(std::move(bills), sortByTimeDesc); });
}

void BillListModel::append(const QList<Bill> &bills)
{
    changeAll([&] { _list->append(bills); });
}

bool BillListModel::update(const Bill &bill)
{
    bool changed = false;
    // The list's answer comes only after the reset has begun, so the views are reset even when it
    // is false.
    changeAll([&] { changed = _list->update(bill); });
    return changed;
}

bool BillListModel::remove(const Bill &bill)
{
    bool changed = false;
    changeAll([&] { changed = _list->remove(bill); });
    return changed;
}

void BillListModel::setCollapsible(bool collapsible)
{
    _list->collapsible = collapsible;
}

void BillListModel::toggleCollapse(int row)
{
    if (!_list->collapsible || row < 0 || row >= rowCount() || !rowAt(row).isGroup())
        return;
    // The list rebuilds its rows when a group folds.
    changeAll([&] { _list->toggleGroupCollapse(*rowAt(row).group); });
}

void BillListModel::rebuildRows(int keepShown)
{
    const auto &items = _list->items();
    // _groupRow spans the whole list and must be filled before showRows, since makeRowData reads
    // it. Header, bill, bill, header, bill give 0, 0, 0, 3, 3; bills ahead of the first header
    // keep -1.
    _groupRow.assign(items.size(), -1);
    int current = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].isGroup())
            current = int(i);
        _groupRow[i] = current;
    }
    _rows.clear();
    const int total = int(items.size());
    // At least one page, and as many rows as were shown, within the list: with pages of 50 and 120
    // shown, a list cut to 90 shows 90 and one of 300 shows 120.
    showRows(_pageRows > 0 ? std::min(total, std::max(_pageRows, keepShown)) : total);
}

int BillListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

BillRowData BillListModel::makeRowData(int row) const
{
    const BillListRow &r = rowAt(row);
    const int groupRow = _groupRow[row];
    const bool collapsed = groupRow >= 0 && _list->isGroupCollapsed(*rowAt(groupRow).group);
    if (r.isGroup()) {
        BillGroupOptions o = _groupOptions;
        o.isCollapsed = collapsed;
        BillRowData d = buildBillGroup(*r.group, o);
        d.collapsed = collapsed;
        return d;
    }
    const Bill &b = *r.bill;
    BillItemOptions o = _options;
    // Without a header groupRow is -1, so row 0 counts as first in its group.
    o.isFirstInGroup = row == groupRow + 1;
    BillRowData d = makeBillItemRow(row, b, o, _settings);
    d.collapsed = collapsed;
    // Looks at the list, not the shown rows, so a page that ends inside a group does not mark its
    // last bill as the group's end. The count is tested first to keep row + 1 in range.
    d.lastInGroup = row + 1 >= totalRows() || rowAt(row + 1).isGroup();
    if (_icon)
        d.iconPath = _icon(shownBill(b));
    return d;
}

QVariant BillListModel::data(const QModelIndex &index, int role) const
{
    // The shown rows are the limit, since _rows has no entry beyond them although the list may.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const BillListRow &r = rowAt(row);
    switch (role) {
    case RowRole:
        return QVariant::fromValue(_rows[size_t(row)]);
    case IsGroupRole:
        return r.isGroup();
    case BillIdRole:
        return r.bill ? QVariant(r.bill->id) : QVariant();
    case BillTypeRole:
        return r.bill ? QVariant(r.bill->type) : QVariant();
    case MoneyRole:
        return r.bill ? QVariant(r.bill->money) : QVariant();
    case TimeRole:
        return r.bill ? QVariant(r.bill->time) : QVariant();
    case GroupRowRole:
        return _groupRow[row];
    case CollapsedRole:
        return _groupRow[row] >= 0 && _list->isGroupCollapsed(*rowAt(_groupRow[row]).group);
    case Qt::AccessibleTextRole:
        // A bill row speaks as its widget form does: account, category, remark, type, amount.
        if (!r.isGroup() && !rowData(row).a11yLabel.isEmpty())
            return rowData(row).a11yLabel;
        return r.isGroup() ? rowData(row).groupTitle : rowData(row).title;
    case Qt::DisplayRole:
    case TitleRole:
        return r.isGroup() ? rowData(row).groupTitle : rowData(row).title;
    case SubtitleRole:
        return r.isGroup() ? QVariant() : QVariant(rowData(row).subtitle);
    case MoneyTextRole:
        return r.isGroup() ? QVariant() : QVariant(rowData(row).moneyText);
    case IconPathRole:
        return r.isGroup() ? QVariant() : QVariant(rowData(row).iconPath);
    case GroupTitleRole:
        return r.isGroup() ? QVariant(r.group->getTitle()) : QVariant();
    case GroupTotalRole:
        if (!r.isGroup())
            return {};
        // Pending figures give an empty string, whereas a bill row gives an invalid value.
        return r.group->figuresPending ? QString() : r.group->getTotal();
    default:
        return {};
    }
}

QHash<int, QByteArray> BillListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    const std::pair<int, const char *> ours[] = {
        { RowRole, "row" },
        { IsGroupRole, "isGroup" },
        { BillIdRole, "billId" },
        { BillTypeRole, "billType" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { MoneyRole, "money" },
        { MoneyTextRole, "moneyText" },
        { TimeRole, "time" },
        { IconPathRole, "iconPath" },
        { GroupTitleRole, "groupTitle" },
        { GroupTotalRole, "groupTotal" },
        { CollapsedRole, "collapsed" },
        { GroupRowRole, "groupRow" },
    };
    for (const auto &[role, name] : ours)
        names.insert(role, name);
    return names;
}
