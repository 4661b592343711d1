#pragma once

#include "core/refund/refund_submit_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class DVTappable;
class DVButtonV2;
class ImagePanelWidget;
class SelectTagsListTile;

// Records a refund of an expense or edits one: account, time, amount and
// remark, the currency check, then the server operation; the returned bills
// and the balances follow locally.
class RefundSubmitPage : public QWidget {
    Q_OBJECT
public:
    RefundSubmitPage(
        std::optional<Bill> sourceBill, std::optional<Bill> refundBill, QWidget *parent = nullptr);

    RefundSubmitState &state() { return _state; }
    QLineEdit *amountInput() const { return _amount; }
    QLineEdit *remarkInput() const { return _remark; }
    // The source bill's row once it is known, else the loading mark.
    QWidget *sourceRow() const { return _sourceRow ? static_cast<QWidget *>(_sourceRow) : _source; }
    // Only while the tag switch is on.
    SelectTagsListTile *tagsRow() const { return _tagsRow; }
    // The images row only while the bill-image switch is on; the panel always.
    DVTappable *imagesRow() const { return _imagesRow; }
    ImagePanelWidget *imagePanel() const { return _panel; }
    void toggleImagePanel();
    QLabel *accountValue() const { return _accountValue; }
    DVButtonV2 *saveButton() const { return _save; }
    bool saving() const { return _saving; }

    void setAccount(std::optional<Asset> account);
    QCoro::Task<> onSave();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> _loadInitAsset(qint64 id);
    QCoro::Task<> _loadInitSourceBill(qint64 id);
    QCoro::Task<> _chooseAsset();
    QCoro::Task<> _showDatePicker();
    QCoro::Task<> _showSetCurrencyDialog();
    void refresh();
    void _updateSourceBill(std::optional<Bill> bill);

    RefundSubmitState _state;
    bool _billTimeOn = false;
    bool _saving = false;
    QLabel *_source = nullptr;
    QWidget *_sourceBox = nullptr;
    QWidget *_sourceRow = nullptr;
    SelectTagsListTile *_tagsRow = nullptr;
    DVTappable *_imagesRow = nullptr;
    QLabel *_imageIndicator = nullptr;
    ImagePanelWidget *_panel = nullptr;
    bool _panelOpen = false;
    QLabel *_accountValue = nullptr;
    QLabel *_timeValue = nullptr;
    QLineEdit *_amount = nullptr;
    QLineEdit *_remark = nullptr;
    DVButtonV2 *_save = nullptr;
};
