/*
 * Keeps the two accounts of a transfer apart and works out whether it counts as a repayment.
 * loadInitial picks the starting accounts and passes them to setAsset, which refuses a duplicate
 * and stores the account in the page's presenter. Setting the in account also recomputes the
 * credit and repayment flags; the out account leaves them alone. An accepted account emits
 * changed(), while the repayment callback comes only from the in side and the toggle.
 */
#include "core/bill/transfer_state.h"

#include "book/book_manager.h"
#include "core/bill/calculate_panel_state.h"
#include "core/bill/submit_bill_presenter.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"

#include <QPointer>

// Loads nothing itself. The presenter is kept as a plain pointer and tested only for null, so it
// must outlive this object.
TransferState::TransferState(SubmitBillPresenter *presenter, std::optional<qint64> initAssetId,
    std::optional<qint64> transferInAssetId, std::optional<Bill> editBill, Callbacks callbacks,
    QObject *parent)
    : QObject(parent)
    , _presenter(presenter)
    , _initAssetId(initAssetId)
    , _transferInAssetId(transferInAssetId)
    , _editBill(std::move(editBill))
    , _cb(std::move(callbacks))
{
}

const Asset *TransferState::outAsset() const
{
    return _presenter ? _presenter->chosenAsset(Bill::Transfer) : nullptr;
}

const Asset *TransferState::inAsset() const
{
    // Points into the presenter's own optional, so the pointer must not be kept across a
    // setInAsset call.
    return _presenter && _presenter->inAsset() ? &*_presenter->inAsset() : nullptr;
}

double TransferState::outBalance() const
{
    const Asset *out = outAsset();
    return out ? out->getMoneyWithInstalment() : 0;
}

QCoro::Task<> TransferState::loadInitial()
{
    // The first match wins: with both ids given only the in account is loaded, and an id below 1
    // counts as not given.
    if (_editBill) {
        // Both loads apply as they finish; the in account's report is the one that stands.
        const qint64 outId = _editBill->fromid;
        const qint64 inId = _editBill->targetid;
        co_await loadInitAsset(outId, true);
        co_await loadInitAsset(inId, false);
    } else if (_transferInAssetId && *_transferInAssetId >= 1) {
        co_await loadInitAsset(*_transferInAssetId, false);
    } else if (_initAssetId && *_initAssetId >= 1) {
        co_await loadInitAsset(*_initAssetId, true);
    } else {
        co_await loadAssetByDefault();
    }
}

QCoro::Task<> TransferState::loadInitAsset(qint64 id, bool isOut)
{
    if (id < 1)
        co_return;
    // This object may be destroyed while the query is awaited; the guarded pointer shows that
    // before a member is touched.
    QPointer self = this;
    std::optional<Asset> found = co_await AssetDao().findById(QVariant(id));
    if (!self || !found)
        co_return;
    setAsset(std::move(found), isOut);
}

QCoro::Task<> TransferState::loadAssetByDefault()
{
    QPointer self = this;
    // The signed-in user as the page knows it (the same source as the presenter's).
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    const qint64 outId = co_await BillDao().findLastBillOfTransfer(userId, bookId);
    if (!self || outId < 1)
        co_return;
    std::optional<Asset> found = co_await AssetDao().findById(QVariant(outId));
    if (!self || !found || found->status == Asset::statusHidden)
        co_return;
    setAsset(std::move(found), true);
}

void TransferState::setAsset(std::optional<Asset> asset, bool isOut)
{
    if (!_presenter)
        return;
    if (isOut) {
        if (asset && inAsset() && inAsset()->assetId == asset->assetId) {
            if (_cb.toast)
                _cb.toast(S::transfer_asset_can_not_same());
            return;
        }
        _presenter->onSetAsset(Bill::Transfer, std::move(asset));
        emit changed();
        return;
    }
    if (asset && outAsset() && outAsset()->assetId == asset->assetId) {
        if (_cb.toast)
            _cb.toast(S::transfer_asset_can_not_same());
        return;
    }
    // Read before the account is moved into the presenter.
    const bool credit = asset && asset->type == Asset::typeCredit;
    _presenter->setInAsset(std::move(asset));
    // A new entry becomes a repayment as soon as the in account is a credit card. A bill being
    // edited keeps its kind: CreditRepay stays a repayment whatever account is chosen, and another
    // type does not become one here.
    if (!_editBill) {
        _inIsCredit = credit;
        _isHuanKuan = credit;
    } else if (_editBill->type == Bill::CreditRepay) {
        _inIsCredit = true;
        _isHuanKuan = true;
    } else {
        _inIsCredit = credit;
        _isHuanKuan = false;
    }
    emit changed();
    if (reportedHuanKuan())
        maybeShowTips();
    if (_cb.onHuanKuanChanged)
        _cb.onHuanKuanChanged(reportedHuanKuan());
}

void TransferState::switchAsset()
{
    if (!_presenter)
        return;
    // Copies, because the accessors point into the presenter's storage, which is cleared before
    // the accounts are set again.
    std::optional<Asset> newOut = inAsset() ? std::optional<Asset>(*inAsset()) : std::nullopt;
    std::optional<Asset> newIn = outAsset() ? std::optional<Asset>(*outAsset()) : std::nullopt;
    // Exchanged in the presenter first, so neither side refuses the other's account.
    _presenter->setInAsset(std::nullopt);
    _presenter->onSetAsset(Bill::Transfer, std::nullopt);
    setAsset(std::move(newOut), true);
    setAsset(std::move(newIn), false);
}

void TransferState::toggleIsHuanKuan()
{
    // Flips even without a credit card on the in side; reportedHuanKuan then still gives false.
    _isHuanKuan = !_isHuanKuan;
    emit changed();
    if (_cb.onHuanKuanChanged)
        _cb.onHuanKuanChanged(reportedHuanKuan());
}

void TransferState::maybeShowTips()
{
    // Editing returns before the flag is stored, so the tips remain due for the first new
    // repayment.
    if (_editBill || KV::getSysBool(QString::fromLatin1(kTipsShownKey), false))
        return;
    if (_cb.showHuanKuanTips)
        _cb.showHuanKuanTips();
    KV::saveSysBool(QString::fromLatin1(kTipsShownKey), true);
}

QString TransferState::getFeeOrCouponHint(
    bool isFee, const QString &feeOrCouponText, int billType, const QString &totalText)
{
    const double v = CalculatePanelState::calculateValue(feeOrCouponText);
    const double t = CalculatePanelState::calculateValue(totalText);
    const double d = t - v;
    const auto money = [](double x) { return formatMoney(x, -1, QString(), 2, false, true); };
    if (SubmitBillPresenter::BillTypeIsTransfer(billType)) {
        // A fee reduces what arrives: total 100 with fee 2 sends 100 and delivers 98. A coupon
        // reduces what is paid: total 100 with coupon 5 sends 95 and delivers 100.
        double out = t;
        double in = d;
        if (!isFee) {
            if (d < 0)
                return S::bill_coupon_can_not_than_total_money();
            out = d;
            in = t;
        }
        if (t <= 0 || v <= 0)
            return isFee ? S::fee_for_transfer_hint() : S::coupon_hint_transfer();
        return S::transfer_out_real() + money(out) + QStringLiteral(", ") + S::transfer_in() + money(in);
    }
    if (isFee || v <= 0 || t <= 0)
        return S::coupon_hint_spend();
    // A coupon equal to the total passes: 20 off 20 shows 0, while 25 off 20 gives the error.
    if (d < 0)
        return S::bill_coupon_can_not_than_total_money();
    return S::spend_real() + money(d);
}
