#pragma once

#include "core/home_page/home_budget_figures.h"

#include <QWidget>

#include <functional>

// The table of the category budgets: a header, one row per category
// budget in the set's order and the whole-book total. A tap on a category
// row opens its bills.
class BudgetCategoryListTableWidget : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryListTableWidget(QWidget *parent = nullptr);
    const std::vector<HomeBudgetFigures::TableRow> &rows() const { return _rows; }
    QRectF rowRect(int row) const; // 0 is the header
    // What a tap on a row does (tests replace it).
    std::function<void(const UserBudget &)> onTabRow;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override;
    QSize sizeHint() const override { return { 400, heightForWidth(400) }; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void reload();
    std::vector<HomeBudgetFigures::TableRow> _rows;
};

// Opens the bills of a category budget's category in a sheet.
void openBudgetCategoryBills(QWidget *context, const UserBudget &budget);
