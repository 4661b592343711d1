#pragma once

#include "bean/budget/user_budget.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

// One category budget row of the budget page.
struct BudgetCategoryRow {
    UserBudget budget;
    bool last = false; // the list's last row
    bool withoutParent = false; // a child whose parent category has no budget
};

class BudgetCategoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<BudgetCategoryRow> rows);
    const BudgetCategoryRow &rowAt(int row) const { return _rows.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;

    int openSlideRow() const { return _open; }
    void openSlide(int row);
    void closeSlide();

private:
    QList<BudgetCategoryRow> _rows;
    int _open = -1;
};

// Paints a row: the category icon, name and detail line, the ring, the
// divider and, on an open row, the Edit and Delete actions.
class BudgetCategoryDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 76;
    explicit BudgetCategoryDelegate(QObject *parent = nullptr)
        : QStyledItemDelegate(parent)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return { 200, kRowHeight };
    }

    double slideRatio = 0.3;
};

// The rows of the category budgets: a tap opens the bills, a drag to the
// left (or a right click, or the menu key) reveals Edit and Delete. Not
// editable: no taps, no actions. It is as tall as its rows; the page scrolls.
class BudgetCategoryListView : public QListView {
    Q_OBJECT
public:
    enum Action { Edit = 0, Delete = 1 };
    explicit BudgetCategoryListView(QWidget *parent = nullptr);

    BudgetCategoryListModel *model() const { return _model; }
    void setRows(QList<BudgetCategoryRow> rows);
    void setEditable(bool editable) { _editable = editable; }
    void setSlideRatio(double ratio);
    // Where action `action` of row `row` is drawn, while that row is open.
    QRect actionRect(int row, Action action) const;
    QSize sizeHint() const override;

    std::function<void(const UserBudget &)> onTap;
    std::function<void(const UserBudget &, Action)> onAction;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    BudgetCategoryListModel *_model;
    BudgetCategoryDelegate *_delegate;
    bool _editable = true;
    QPoint _pressPos;
    int _pressRow = -1;
    bool _slid = false;
};
