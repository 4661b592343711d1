#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

// Creates or edits a plan whose deposit changes by the same step every
// period: 365 days, 52 weeks growing, or 52 weeks shrinking (never below 0).
class SubmitSavingPlanIncreasingPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    SubmitSavingPlanIncreasingPage(std::optional<SavingPlan> plan, std::optional<SavingsMode> mode);

    TextEditingController *initialText() const { return _initial; }
    TextEditingController *incrementText() const { return _increment; }
    QString amountHint() const;

protected:
    QString pageTitle() const override;
    std::optional<SavingPlan> checkSave(const QString &name, qint64 start) override;
    void refresh() override;
    QWidget *firstAmountField() const override;

private:
    QPointer<TextEditingController> _initial;
    QPointer<TextEditingController> _increment;
    QPointer<OptionEditItem> _initialRow;
    QPointer<OptionEditItem> _incrementRow;
    QLabel *_hint = nullptr;
};
