#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

// Creates or edits a plan of the same amount every period: free
// (fixedAmount: amount, frequency and periods) or monthly for 12 or 36 months.
class SubmitSavingPlanFixedAmountPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    SubmitSavingPlanFixedAmountPage(std::optional<SavingPlan> plan, std::optional<SavingsMode> mode);

    TextEditingController *perPeriodText() const { return _perPeriod; }
    QString frequency() const { return _frequency; }
    std::optional<int> period() const { return _period; }
    QString amountHint() const;
    // The frequency dialog's choice: changes the state only when it differs.
    void setFrequency(const QString &frequency);
    // The period dialog's confirmed text.
    void enterPeriod(const QString &text);
    AssetValueRow frequencyRow() const { return _frequencyRow; }
    AssetValueRow periodRow() const { return _periodRow; }

protected:
    QString pageTitle() const override;
    std::optional<SavingPlan> checkSave(const QString &name, qint64 start) override;
    void refresh() override;
    QWidget *firstAmountField() const override;

private:
    QCoro::Task<> showPeriodDialog();
    QCoro::Task<> showFrequencyDialog();

    QPointer<TextEditingController> _perPeriod;
    QString _frequency = QStringLiteral("month");
    std::optional<int> _period;
    QPointer<OptionEditItem> _amountRow;
    AssetValueRow _frequencyRow;
    AssetValueRow _periodRow;
    QLabel *_hint = nullptr;
};
