/*
 * Declares a wizard page that keeps its form state in plain members, next to raw pointers to the
 * rows and labels that display it. The setters are synchronous, while the pickers, the plan
 * preview, the explanation and the save are coroutines that return QCoro::Task. The plan is held
 * by raw pointer, so it has to outlive the page and whichever of these coroutines still uses it.
 */
#pragma once

#include "ui/cycle/installment/submit/installment_submit_page.h"

#include <QDateTime>

class DVButtonV2;
class QHBoxLayout;

// Step 3: principal, periods, fee and start date, how the fee is charged
// and where a remainder goes, with per-period hints and the billing plan;
// Save submits the plan. Writes into the wizard's plan record.
class InstallmentSubmitPage2 : public BaseInstallmentSubmitPage {
    Q_OBJECT
public:
    static constexpr int kPreviewDelayMs = 1000;

    // The callback is taken by value, so whatever it captures has to stay valid for as long as the
    // page may call it.
    InstallmentSubmitPage2(Installment *plan, std::function<void()> onSaved, QWidget *parent = nullptr);

    void setStartDate(const QDateTime &start);
    void setLeftType(const QString &type);
    void setFeeType(const QString &type);
    void setInDebt(bool on);
    void setInterestInDebt(bool on);

    QCoro::Task<> _showPlan();
    QCoro::Task<> _onSave();
    QCoro::Task<> _doSave();
    QCoro::Task<> _showDatePicker();
    QCoro::Task<> _showLeftTypePicker();
    QCoro::Task<> _showFeeTypePicker();
    QCoro::Task<> _showExecutedExplanation();

    bool previewPending() const { return _previewPending; }
    bool saving() const { return _saving; }
    int executedCount() const { return _executed; }
    QLabel *moneyHint() const { return _moneyHint; }
    QLabel *feeHint() const { return _feeHint; }
    DVButtonV2 *saveButton() const { return _save; }
    OptionEditItem *principalRow() const { return _principal; }
    OptionEditItem *periodsRow() const { return _periods; }
    QWidget *executedRow() const { return _executedRow; }
    OptionEditItem *feeRow() const { return _fee; }
    QWidget *interestRow() const { return _interestRow; }

private:
    // The result is optional, so a caller has to test it before reading the text.
    std::optional<QString> preCheck();
    void refresh();
    QCoro::Task<> showHelp(QString title, QString text);

    Installment *_plan;
    std::function<void()> _onSaved;
    bool _inDebt = true;
    bool _interestInDebt = false;
    // Starts true, so previewPending() reports a pending preview on a new page, even though no
    // timer has started yet.
    bool _previewPending = true;
    bool _previewTimerStarted = false;
    bool _saving = false;
    bool _showTime = false;
    // Empty until a date is assigned, so test it before reading.
    std::optional<QDateTime> _start;
    int _executed = 0;
    OptionEditItem *_principal = nullptr;
    OptionEditItem *_periods = nullptr;
    QWidget *_executedRow = nullptr;
    QLabel *_executedValue = nullptr;
    OptionEditItem *_fee = nullptr;
    QWidget *_interestRow = nullptr;
    QWidget *_debtSwitch = nullptr;
    QWidget *_interestSwitch = nullptr;
    QLabel *_startValue = nullptr;
    QLabel *_feeTypeValue = nullptr;
    QLabel *_leftTypeValue = nullptr;
    QLabel *_moneyHint = nullptr;
    QLabel *_feeHint = nullptr;
    DVButtonV2 *_save = nullptr;
};
