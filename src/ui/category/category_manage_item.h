#pragma once

#include "common/records/category.h"
#include "ui/base/dv_tappable.h"

#include <QList>
#include <QWidget>

#include <functional>

class ArrowIndicatorRightWidget;

// The subcategories of a root in the management list: one painted grid
// (icon above name, no background), then an "Add Subcategory" cell that
// opens the create page under the root. Arrows move the current cell,
// Enter or Space taps it.
class CategorySubListWidget : public QWidget {
    Q_OBJECT
public:
    using OnSub = std::function<void(const Category &root, const Category &sub)>;

    CategorySubListWidget(Category root, OnSub onSub, QWidget *parent = nullptr);

    // Subcategories first, the add cell last.
    int cellCount() const;
    bool isAddCell(int index) const { return index == cellCount() - 1; }
    int columns() const;
    QRect cellRect(int index) const;
    int cellAt(const QPoint &pos) const;
    int current() const { return _current; }
    void tapCell(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    int columnsFor(int width) const;
    int cellHeight() const;

    Category _root;
    QList<Category> _subs;
    OnSub _onSub;
    int _current = 0;
};

// One root of the management list on its card: the icon (with the badge
// when it has subcategories), the name, a "more" button for its options and
// a chevron, right when collapsed and down when expanded; under it, while
// expanded, the subcategory grid.
class CategoryManageItemWidget : public DVTappable {
    Q_OBJECT
public:
    using OnCategory = std::function<void(const Category &)>;

    CategoryManageItemWidget(Category root, bool expanded, OnCategory onTap, OnCategory onOption,
        CategorySubListWidget::OnSub onSub, QWidget *parent = nullptr);

    const Category &category() const { return _root; }
    bool expanded() const { return _expanded; }
    DVTappable *moreButton() const { return _more; }
    CategorySubListWidget *subList() const { return _subList; }
    ArrowIndicatorRightWidget *chevron() const { return _chevron; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Category _root;
    bool _expanded;
    DVTappable *_more = nullptr;
    ArrowIndicatorRightWidget *_chevron = nullptr;
    CategorySubListWidget *_subList = nullptr;
};

// The management row of `root` and the subcategory grid, as the management
// list and its previews build them.
QWidget *buildCategoryItemForManage(QWidget *parent, const Category &root, bool expanded,
    CategoryManageItemWidget::OnCategory onTap, CategoryManageItemWidget::OnCategory onOption,
    CategorySubListWidget::OnSub onSub);
QWidget *buildCategorySubList(QWidget *parent, const Category &root, CategorySubListWidget::OnSub onSub);
