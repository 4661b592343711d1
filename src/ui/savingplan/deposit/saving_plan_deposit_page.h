#pragma once

#include "bean/saving_plan.h"
#include "ui/v2/components/input_v2.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class ActivityIndicator;
class DVAppBarAction;
class DepositBillInfoWidget;
class OptionEditItem;
class QLabel;
class QScrollArea;
class CurrencyValues;

// The big amount field of the deposit page: money input rules, and a width
// that follows its text.
class DepositAmountField : public QLineEdit {
    Q_OBJECT
public:
    explicit DepositAmountField(TextEditingController *text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void onUserEdit(const QString &proposed);

    QPointer<TextEditingController> _text;
    std::vector<InputFormatter> _formatters;
    TextEditValue _last;
};

// Records one deposit into a plan, optionally with the transfer bill the
// server makes with it. Opened plainly or for one planned deposit of the
// plan's schedule; closes itself once the deposit is stored.
class SavingPlanDepositPage : public QWidget {
    Q_OBJECT
public:
    SavingPlanDepositPage(SavingPlan plan, std::optional<SavingTransaction> from, QWidget *parent = nullptr);

    TextEditingController *amountText() const { return _amount; }
    TextEditingController *remarkText() const { return _remark; }
    DepositAmountField *amountField() const { return _amountField; }
    QDateTime depositTime() const { return _time; }
    void setDepositTime(const QDateTime &time);
    bool showTime() const { return _showTime; }
    bool isSaving() const { return _saving; }
    DepositBillInfoWidget *billPanel() const { return _bill; }
    QLabel *timeValue() const { return _timeValue; }
    DVAppBarAction *saveAction() const { return _saveAction; }

    void save();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> runSave();
    QCoro::Task<> pickTime();
    void onCurrencyValues(const CurrencyValues &values);
    void refresh();

    SavingPlan _plan;
    QDateTime _time;
    bool _showTime = false;
    bool _saving = false;
    bool _focused = false;
    QPointer<TextEditingController> _amount;
    QPointer<TextEditingController> _remark;
    DepositAmountField *_amountField = nullptr;
    QLabel *_timeValue = nullptr;
    DepositBillInfoWidget *_bill = nullptr;
    DVAppBarAction *_saveAction = nullptr;
    ActivityIndicator *_spinner = nullptr;
};
