#pragma once

#include "common/records/bill.h"
#include "core/bill/transfer_state.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class SubmitBillPresenter;
class TransferAssetCard;

// The transfer and repayment sub-page: the out and in account cards, the
// swap button, the whole-balance fill and the repayment mark.
class TransferPage : public QWidget {
    Q_OBJECT
public:
    TransferPage(SubmitBillPresenter *presenter, std::optional<qint64> initAssetId,
        std::optional<qint64> transferInAssetId, std::optional<Bill> editBill,
        std::function<void(bool)> onHuanKuanChanged, std::function<void(double)> onFillTransferOutAll,
        QWidget *parent = nullptr);

    TransferState &state() { return *_state; }
    // Starts the initial account load (the page calls it after its first frame).
    void start();
    // The choosers of the cards (tests replace the sheet).
    void setChooseAsset(std::function<void(bool isOut)> choose) { _choose = std::move(choose); }

    TransferAssetCard *outCard() const { return _outCard; }
    TransferAssetCard *inCard() const { return _inCard; }
    QAbstractButton *swapButton() const { return _swap; }
    QAbstractButton *fillAllButton() const;
    QAbstractButton *huanKuanRow() const { return _huanKuan; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void relayout();
    void showChooseAssetSheet(bool isOut);
    void showHuanKuanTips();

    SubmitBillPresenter *_presenter;
    TransferState *_state;
    std::function<void(double)> _onFill;
    std::function<void(bool)> _choose;
    bool _editing;
    TransferAssetCard *_outCard;
    TransferAssetCard *_inCard;
    QAbstractButton *_swap;
    QAbstractButton *_huanKuan;
    QBoxLayout *_cards;
    bool _row = false;
};
