#pragma once

#include "bean/saving_plan.h"

#include <QWidget>

#include <functional>

class DVButtonV2;
class SavingPlanModeWidgetV2;
class SavingPlanProgressWidgetV2;

// The head of a plan's detail page: the plan card's content with a tinted
// badge, a divider, and "Deposit Once" for a flexible plan.
class SavingPlanDetailHeaderCardV2 : public QWidget {
public:
    SavingPlanDetailHeaderCardV2(
        SavingPlan plan, std::function<void()> onDeposit = {}, QWidget *parent = nullptr);

    DVButtonV2 *depositButton() const { return _deposit; }
    SavingPlanModeWidgetV2 *modeBadge() const { return _mode; }
    SavingPlanProgressWidgetV2 *progressBar() const { return _progress; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QRectF cardRect() const;
    double contentHeight() const;

    SavingPlan _plan;
    DVButtonV2 *_deposit = nullptr;
    SavingPlanModeWidgetV2 *_mode = nullptr;
    SavingPlanProgressWidgetV2 *_progress = nullptr;
};
