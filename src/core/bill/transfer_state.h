#pragma once

#include "bean/asset.h"
#include "common/records/bill.h"
#include "core/presenter/presenter.h"

#include <QString>

#include <functional>
#include <optional>

class SubmitBillPresenter;

// The transfer and repayment sub-page without widgets: the out account
// (slot 2 of the page's accounts) and the in account live in the page's
// presenter; this state holds whether the in account is a credit card and
// whether the transfer is marked as a repayment.
class TransferState : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onHuanKuanChanged;
        std::function<void(const QString &)> toast;
        // The one-time repayment tips; may be empty.
        std::function<void()> showHuanKuanTips;
    };

    TransferState(SubmitBillPresenter *presenter, std::optional<qint64> initAssetId,
        std::optional<qint64> transferInAssetId, std::optional<Bill> editBill, Callbacks callbacks,
        QObject *parent = nullptr);

    // The initial accounts (edit bill, ids given, or the latest transfer's out account).
    QCoro::Task<> loadInitial();

    const Asset *outAsset() const;
    const Asset *inAsset() const;
    void setAsset(std::optional<Asset> asset, bool isOut);
    void switchAsset();
    void toggleIsHuanKuan();

    bool inIsCredit() const { return _inIsCredit; }
    bool isHuanKuan() const { return _isHuanKuan; }
    bool reportedHuanKuan() const { return _inIsCredit && _isHuanKuan; }
    // The out card's balance, 0 without an account.
    double outBalance() const;

    // The hint line of the fee or coupon panel.
    static QString getFeeOrCouponHint(
        bool isFee, const QString &feeOrCouponText, int billType, const QString &totalText);

    static constexpr const char *kTipsShownKey = "sys_credit_huankuan";

signals:
    void changed();

private:
    QCoro::Task<> loadInitAsset(qint64 id, bool isOut);
    QCoro::Task<> loadAssetByDefault();
    void maybeShowTips();

    SubmitBillPresenter *_presenter;
    std::optional<qint64> _initAssetId;
    std::optional<qint64> _transferInAssetId;
    std::optional<Bill> _editBill;
    Callbacks _cb;
    bool _inIsCredit = false;
    bool _isHuanKuan = false;
};
