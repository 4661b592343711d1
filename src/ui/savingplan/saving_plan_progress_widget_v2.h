#pragma once

#include "bean/saving_plan.h"

#include <QWidget>

// The saved share of a plan as a full-width bar in the plan colour.
class SavingPlanProgressWidgetV2 : public QWidget {
public:
    SavingPlanProgressWidgetV2(SavingPlan plan, double barHeight, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SavingPlan _plan;
    double _height;
};
