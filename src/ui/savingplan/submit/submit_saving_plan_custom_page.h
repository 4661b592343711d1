#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

#include <QDate>

// Creates or edits a flexible plan: a target total from a start date to an
// optional later end date, without a schedule.
class SubmitSavingPlanCustomPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    SubmitSavingPlanCustomPage(std::optional<SavingPlan> plan, std::optional<SavingsMode> mode);

    std::optional<QDate> endDate() const { return _end; }
    void setEndDate(std::optional<QDate> end);
    AssetValueRow endRow() const { return _endRow; }

protected:
    QString pageTitle() const override;
    std::optional<SavingPlan> checkSave(const QString &name, qint64 start) override;
    void refresh() override;
    QWidget *firstAmountField() const override;

private:
    std::optional<QDate> _end;
    QPointer<OptionEditItem> _targetRow;
    AssetValueRow _endRow;
};
