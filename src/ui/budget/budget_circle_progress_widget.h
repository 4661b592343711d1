#pragma once

#include "core/budget/budget_view_rules.h"
#include "ui/theme/app_theme.h"

#include <QWidget>

class QPainter;

// The ring of a budget: the share still left in the income colour, full in
// the expense colour once over, the caption and amount in its centre.
void paintBudgetRing(QPainter &p, const QRectF &box, const BudgetViewRules::Ring &ring, double lineWidth,
    const AppTheme &theme);

class BudgetCircleProgressWidget : public QWidget {
    Q_OBJECT
public:
    BudgetCircleProgressWidget(
        double used, double limit, double size, double lineWidth, QWidget *parent = nullptr);
    void setValues(double used, double limit);
    const BudgetViewRules::Ring &ring() const { return _ring; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BudgetViewRules::Ring _ring;
    double _size;
    double _lineWidth;
};
