#pragma once

#include "ui/home/budget/base_home_budget_entry.h"

// The budget panel of the desktop dashboard: today's and the whole
// budget's cards, the compare chart and the category table of the shown
// set. It takes no space without a whole-book budget.
class HomeBudgetWidgetPC : public BaseHomeBudgetEntry {
    Q_OBJECT
public:
    explicit HomeBudgetWidgetPC(QWidget *parent = nullptr);

protected:
    QWidget *buildContent(const BudgetSetV2 &set) override;
};
