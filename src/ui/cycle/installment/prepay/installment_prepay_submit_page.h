#pragma once

#include "core/cycle/installment/installment_prepay_rules.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class BillRowsModel;
class DVButtonV2;
class ImagePanelWidget;
class OptionEditItem;
class QLabel;
class QListView;

// Pays the rest of a running plan at once: the repayment account, amount,
// fee, date, remark and images, with the currency conversions the accounts
// need; Next step shows the two bills the prepayment will make.
class InstallmentPrePaySubmitPage : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentPrePaySubmitPage(Installment plan, QWidget *parent = nullptr);

    const InstallmentPrepayForm &form() const { return _form; }
    bool accountLoaded() const { return _accountLoaded; }
    void setFromAccount(Asset account);

    QCoro::Task<> _loadInstallmentAsset();
    QCoro::Task<> _chooseFromAccount();
    QCoro::Task<> _showCurrencyDialog();
    // Takes the dialog's values; false when they were refused.
    bool _convertCurrency(const CurrencyValues &values);
    QCoro::Task<> _showDatePicker();
    void _toggleImagePanel();
    QCoro::Task<> _startPreview();

    OptionEditItem *amountRow() const { return _amount; }
    OptionEditItem *feeRow() const { return _fee; }
    ImagePanelWidget *imagePanel() const { return _panel; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();
    void hideKeyboard();

    InstallmentPrepayForm _form;
    bool _accountLoaded = false;
    bool _showTime = false;
    bool _panelOpen = false;
    bool _imagesRow = false;
    QLabel *_targetValue = nullptr;
    QLabel *_leftValue = nullptr;
    QLabel *_fromValue = nullptr;
    QLabel *_dateValue = nullptr;
    QLabel *_imagesValue = nullptr;
    OptionEditItem *_amount = nullptr;
    OptionEditItem *_fee = nullptr;
    OptionEditItem *_remark = nullptr;
    ImagePanelWidget *_panel = nullptr;
};

// The two bills a prepayment will make, for the user to confirm; Save sends
// the request the form built and closes with true once it is stored.
class InstallmentPrePayPreviewPage : public QWidget {
    Q_OBJECT
public:
    InstallmentPrePayPreviewPage(QList<Bill> bills, Json request, QWidget *parent = nullptr);

    bool saving() const { return _saving; }
    const Json &request() const { return _request; }
    BillRowsModel *model() const { return _model; }
    QCoro::Task<> _startSave();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Json _request;
    bool _saving = false;
    BillRowsModel *_model = nullptr;
    DVButtonV2 *_save = nullptr;
};
