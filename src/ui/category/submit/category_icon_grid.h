#pragma once

#include "common/records/category.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>

// The icon library's groups, as the create page lists them.
struct CategoryIconGroup {
    CategoryIcon header;
    QList<CategoryIcon> icons;
};

// The grouping of the library: each record with a group name opens a group
// headed by it; the records after it are its icons. Records before the
// first heading are dropped.
QList<CategoryIconGroup> groupCategoryIcons(const QList<CategoryIcon> &list);
// Every icon (headings excluded) whose name contains the trimmed key in any
// letter case, in group order.
QList<CategoryIcon> searchCategoryIcons(const QList<CategoryIconGroup> &groups, const QString &text);

// The cells of the icon grid: one icon record each, "selected" when the
// predicate says so.
class CategoryIconModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setIcons(QList<CategoryIcon> icons);
    const QList<CategoryIcon> &icons() const { return _icons; }
    void setSelected(std::function<bool(const CategoryIcon &)> selected);
    bool isSelected(int row) const { return _selected && _selected(_icons[row]); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CategoryIcon> _icons;
    std::function<bool(const CategoryIcon &)> _selected;
};

class CategoryIconDelegate : public QStyledItemDelegate {
public:
    CategoryIconDelegate(double iconSize, QSize cell, QObject *parent = nullptr);
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return _cell; }
    void setCell(QSize cell, double iconSize);

private:
    double _iconSize;
    QSize _cell;
};

// The group column: the headings' names, the chosen one bold on a tint.
class CategoryIconGroupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return { 80, 48 }; }
};
