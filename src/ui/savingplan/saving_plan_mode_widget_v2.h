#pragma once

#include "ui/savingplan/saving_plan_card_parts.h"

#include <QWidget>

// The mode of a plan as a small rounded badge.
class SavingPlanModeWidgetV2 : public QWidget {
public:
    SavingPlanModeWidgetV2(
        SavingsMode mode, SavingPlanCardParts::BadgeStyle style = {}, QWidget *parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SavingsMode _mode;
    SavingPlanCardParts::BadgeStyle _style;
};
