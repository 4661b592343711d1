#pragma once

#include "common/records/category.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

// The categories of a chooser sheet, one row each.
class CategoryChooseModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        CategoryIdRole = Qt::UserRole + 1,
        IndentRole, // left space of the row: 16 for a root, 60 under it
        IconRole,
        // The row's key ("category_item_" and the id), as tests and
        // assistive technology find it.
        SemanticsIdRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setCategories(QList<Category> categories);
    const QList<Category> &categories() const { return _categories; }
    const Category &at(int row) const { return _categories.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Category> _categories;
};

// Paints a chooser row from the model's category, colours read at paint time.
class CategoryChooseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list of a chooser sheet: a click, or Enter on the current row, picks
// that row's category.
class CategoryChooseListView : public QListView {
public:
    explicit CategoryChooseListView(QWidget *parent = nullptr);

    CategoryChooseModel *categoryModel() const { return _model; }
    void setOnSelect(std::function<void(const Category &)> onSelect) { _onSelect = std::move(onSelect); }
    // The height of all rows, for a list as high as its rows.
    int contentHeight() const;
    QSize sizeHint() const override;

private:
    void pick(const QModelIndex &index);

    CategoryChooseModel *_model;
    std::function<void(const Category &)> _onSelect;
};
