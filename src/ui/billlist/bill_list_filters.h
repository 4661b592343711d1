#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

// Filters over a BillListModel. Each keeps a group header only while at
// least one of its bills passes, so no empty group is shown.

// Bills of the chosen types; an empty set lets every bill through.
class BillTypeFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setTypes(QSet<int> types);
    const QSet<int> &types() const { return _types; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool billPasses(int sourceRow) const;
    QSet<int> _types;
};

// Hides the bills of folded groups; their headers stay.
class CollapsedGroupProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CollapsedGroupProxy(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
