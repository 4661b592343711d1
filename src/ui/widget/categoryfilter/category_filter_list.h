#pragma once

#include "bean/filter/categories_filter.h"
#include "common/records/category.h"
#include "ui/widget/categoryfilter/category_tree_selection.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

class QPainter;

// One top-level category with its sub-categories, each id once.
struct CategoryFilterGroup {
    Category parent;
    QList<Category> children;
    QList<qint64> childIds() const;
};

// Merges the trees of several books: a root met again (same id) keeps the
// first book's row and gains the other book's sub-categories.
class CategoryFilterGroupsBuilder {
public:
    void add(const QList<Category> &roots);
    QList<CategoryFilterGroup> groups() const { return _groups; }

private:
    QList<CategoryFilterGroup> _groups;
};

// The choice being edited in the filter sheet, shown as flat rows: one per
// group, and under an expanded group the select-all row and its children.
class CategoryFilterTreeModel : public QAbstractListModel {
public:
    enum class RowKind { group, selectAll, child, divider };
    enum Role { KindRole = Qt::UserRole + 1, GroupRole, ChildRole };

    explicit CategoryFilterTreeModel(QList<qint64> selectedIds, QObject *parent = nullptr);

    void setGroups(QList<CategoryFilterGroup> groups);
    const QList<CategoryFilterGroup> &groups() const { return _groups; }
    const CategoryTreeSelection &selection() const { return _selection; }
    bool isExpanded(int group) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    RowKind kindAt(int row) const { return _rows.value(row).kind; }
    // A tap on the row (on the check box of a group row when `onCheckbox`).
    void activate(int row, bool onCheckbox);
    void toggleChild(int group, int child);
    void toggleParent(int group);
    void toggleChildren(int group);
    void toggleExpanded(int group);
    void reset();
    // Parents and children in display order; ids no group holds are left out.
    CategoriesFilter result() const;

private:
    struct Row {
        RowKind kind = RowKind::group;
        int group = -1;
        int child = -1;
    };
    void rebuildRows();
    void changed();
    QString a11yLabel(const Row &row) const;

    QList<CategoryFilterGroup> _groups;
    CategoryTreeSelection _selection;
    QSet<qint64> _expandedIds;
    QList<Row> _rows;
};

// Sizes of the filter rows, shared by the delegate and the view's hit test.
struct CategoryFilterRowMetrics {
    static constexpr int groupHeight = 56;
    static constexpr int selectAllHeight = 40;
    static constexpr int childHeight = 48;
    static constexpr int dividerHeight = 1;
    static constexpr int checkboxBox = 18;
    static constexpr int checkboxSpace = 8;
    static constexpr int sidePadding = 12;
    // The tap area of the check box at the end of a row.
    static QRect checkboxArea(const QRect &row);
};

// The check box of the tree: 18 × 18, a check mark when checked, a minus
// when indeterminate, an empty outline otherwise.
void paintCategoryTreeCheckbox(QPainter &p, const QRectF &box, bool checked, bool indeterminate, bool dark);
// The count of chosen sub-categories on its soft blue pill; returns its width.
double paintSelectedCountBadge(QPainter &p, QPointF leftCenter, int count);

class CategoryFilterDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Taps go to the model: on a group's check box, or anywhere else on a row.
// Space works the check box of the current row, Enter and Return the row.
class CategoryFilterListView : public QListView {
public:
    explicit CategoryFilterListView(CategoryFilterTreeModel *model, QWidget *parent = nullptr);
    CategoryFilterTreeModel *treeModel() const { return _model; }
    // Where a tap on that part of the row lands.
    QPoint rowPoint(int row, bool onCheckbox) const;
    // As tall as its rows, up to a cap: the sheet takes its height from here.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    CategoryFilterTreeModel *_model;
};
