#pragma once

#include "bean/book.h"

#include "bean/book_config.h"
#include "bean/budget/budget_set_v2.h"
#include "ui/base/dv_tappable.h"

#include <functional>
#include <optional>

class BudgetCircleProgressWidget;
class QLabel;

// The whole-budget card: "Total Budget", the custom month range, the limit
// and what was spent, the bills kept out of budgets, and the ring.
class FullBudgetWidget : public DVTappable {
    Q_OBJECT
public:
    FullBudgetWidget(const BudgetSetV2 &set, const DateFilter &period, const Book &book,
        std::function<void()> onTap, std::function<void(double)> onTapNotBudget, QWidget *parent = nullptr);

    QString summaryText() const;
    QLabel *notBudgetRow() const { return _notBudget; }
    BudgetCircleProgressWidget *ring() const { return _ring; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *_summary = nullptr;
    QLabel *_notBudget = nullptr;
    BudgetCircleProgressWidget *_ring = nullptr;
};

// The section title of the budget page: weight 700, body size plus 1.
QFont budgetTitleFont();
