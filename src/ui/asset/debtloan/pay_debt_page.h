#pragma once

#include "core/debt/debt_act_presenters.h"
#include "ui/asset/debtloan/debt_form_rows.h"

class AssetFormImageRow;
class ProcessButton;
class QLabel;

// Repaying a debt (9) or collecting on a loan (4), with interest (10 or 11).
// What is paid above the remaining amount is offered as interest.
class PayDebtPage : public AssetFormFrame {
    Q_OBJECT
public:
    explicit PayDebtPage(Asset account, QWidget *parent = nullptr);

    bool isDebt() const { return _current.stype == Asset::stypeDebt; }
    QString titleText() const;
    DebtFormRows *rows() const { return _rows; }
    AssetFormImageRow *images() const { return _images; }
    TextEditingController *amount() const { return _money; }
    TextEditingController *interest() const { return _interest; }
    bool overpayHintShown() const { return _hintShown; }
    bool isSaving() const { return _saving; }
    void onSave();

private:
    void onMoneyChanged();
    QCoro::Task<> save(double principal, double interest);

    Asset _current;
    bool _saving = false;
    bool _hintShown = false;
    QPointer<TextEditingController> _name;
    QPointer<TextEditingController> _money;
    QPointer<TextEditingController> _interest;
    QPointer<TextEditingController> _remark;
    QPointer<OptionEditItem> _moneyRow;
    QPointer<OptionEditItem> _interestRow;
    QPointer<QLabel> _hint;
    QPointer<ProcessButton> _save;
    DebtFormRows *_rows;
    AssetFormImageRow *_images = nullptr;
    PayDebtPresenterImpl *_presenter;
};
