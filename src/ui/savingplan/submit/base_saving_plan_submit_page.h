#pragma once

#include "bean/saving_plan.h"
#include "core/savingplan/deposit_rule.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/widget/dv_process_button.h"

#include <QColor>
#include <QDateTime>

class IconWidget;

// The frame every plan editor shares: icon and colour, name, remark,
// currency and start date, with the save flow that sends the plan the
// page's check built, stores the server's copy and closes. The page is in
// edit mode exactly when it was given a plan; the plan then decides the mode.
class BaseSavingPlanSubmitPage : public AssetFormFrame {
    Q_OBJECT
public:
    BaseSavingPlanSubmitPage(
        std::optional<SavingPlan> plan, std::optional<SavingsMode> mode, const QString &identifier);

    bool isEdit() const { return _edit; }
    SavingsMode mode() const { return _mode; }
    bool isSaving() const { return _saving; }
    // The plan given, then the plan the last check built.
    const std::optional<SavingPlan> &plan() const { return _plan; }

    TextEditingController *nameText() const { return _name; }
    TextEditingController *remarkText() const { return _remark; }
    TextEditingController *amountText() const { return _amount; }
    QDateTime startDate() const { return _start; }
    void setStartDate(const QDate &date);
    std::optional<QString> icon() const { return _icon; }
    QColor color() const { return _color; }
    void setIcon(std::optional<QString> icon, QColor color);
    QString currency() const { return _currency; }
    void setCurrency(const QString &currency);
    ProcessButton *saveButton() const { return _saveButton; }
    AssetValueRow currencyRow() const { return _currencyRow; }

    void startSave();

protected:
    // The concrete page builds its cards with the helpers below and then
    // calls `finishBuild`.
    virtual QString pageTitle() const = 0;
    virtual std::optional<SavingPlan> checkSave(const QString &name, qint64 start) = 0;
    // Values that follow the state (hints, row values).
    virtual void refresh();
    // Where the remark's action key moves the focus.
    virtual QWidget *firstAmountField() const = 0;

    void addBasicCard();
    void addCurrencyRow();
    void addStartDateRow();
    void finishBuild();
    // A money input row of the editors.
    OptionEditItem *makeAmountRow(const QString &title, TextEditingController *text,
        const QString &identifier, std::function<void()> onSubmitted = {});
    // A small greyed line under a card.
    QLabel *addHintLine();
    SavingPlan makePlan(const DepositRule &rule, std::optional<QString> remark);
    void hideSoftKeyboard();
    QCoro::Task<> startDatePicker(
        std::optional<QDateTime> initial, std::function<void(const QDate &)> onPicked);
    // A value row that can be switched off: no tap, no chevron, greyed value.
    static void setRowEnabled(const AssetValueRow &row, bool enabled, const QString &value);

    std::optional<SavingPlan> _plan;

private:
    QCoro::Task<> showIconPicker();
    QCoro::Task<> onClickCurrency();
    QCoro::Task<> send(SavingPlan plan);

    bool _edit;
    SavingsMode _mode;
    QPointer<TextEditingController> _name;
    QPointer<TextEditingController> _remark;
    QPointer<TextEditingController> _amount;
    QDateTime _start;
    std::optional<QString> _icon;
    QColor _color;
    QString _currency;
    bool _saving = false;
    QPointer<OptionEditItem> _nameRow;
    QPointer<OptionEditItem> _remarkRow;
    IconWidget *_iconCell = nullptr;
    AssetValueRow _currencyRow;
    AssetValueRow _startRow;
    QPointer<ProcessButton> _saveButton;
};
