#pragma once

#include "ui/billlist/bill_list_delegate.h"

#include <QAbstractProxyModel>
#include <QPointer>

// The rows of a bill list with one row in front of them: the row that holds
// the search page's head (its field and summary) as an index widget, so the
// head scrolls with the results. Replacing the results never removes the
// head row, so the field keeps its focus and text while results arrive.
class SearchListHeadProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit SearchListHeadProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    QModelIndex headIndex() const { return index(0, 0); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void takeAllRows();
    void giveAllRows();

    int _shownRows = 0; // the source rows this model reports
};

// Bill rows as usual; the head row takes the height of the widget it holds.
class SearchListHeadDelegate : public BillListDelegate {
    Q_OBJECT
public:
    using BillListDelegate::BillListDelegate;

    void setHead(QWidget *head) { _head = head; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The head's height changed: the view lays its rows out again.
    void headResized(const QModelIndex &headIndex) { emit sizeHintChanged(headIndex); }

private:
    QPointer<QWidget> _head;
};
