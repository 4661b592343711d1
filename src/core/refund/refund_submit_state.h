#pragma once

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "common/records/bill.h"
#include "common/records/tag.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqlConnection;

// The refund entry form without its widgets: the source bill, the account,
// the amount text, the currency values and the rest of what is sent, with
// the rules of the amount, the currency check, the request and the
// balances that follow a refund.
class RefundSubmitState {
public:
    // What opens the page, or why it does not open.
    static std::optional<QString> refuseNewRefund(const Bill &source);
    static std::optional<QString> refuseEditRefund(const Bill &refund);

    std::optional<Bill> sourceBill;
    std::optional<Bill> refundBill; // edit mode
    std::optional<Asset> account;
    qint64 time = 0;
    std::optional<QString> remark;
    std::optional<QList<Tag>> tags;
    QStringList imageKeys;

    bool isEdit() const { return refundBill.has_value(); }

    // The amount field. Changing it, or the account, drops currency values
    // set for the earlier one: they would convert an amount or into a
    // currency that no longer stands.
    const QString &amountText() const { return _amountText; }
    void setAmountText(const QString &text);
    void setAccount(std::optional<Asset> account);
    const std::optional<CurrencyValues> &currencyValues() const { return _values; }
    // Confirmed values from the conversion dialog; their source amount
    // becomes the amount text.
    void setCurrencyValues(CurrencyValues values);

    // What is left to refund of the source bill (0 when nothing).
    double remaining() const;
    // The amount typed, else the remaining amount.
    double getRefundMoney() const;
    QString amountHint() const;
    // Whether currency values must be set before saving.
    bool needsCurrencyValues(const QString &baseCurrency) const;
    // The values the conversion dialog opens with.
    CurrencyValues currencyValuesForDialog(const QString &baseCurrency) const;

    // The map sent as "v".
    Json requestValues() const;

    // LocalFailed: the server accepted, the local write failed (said so, and
    // a forced sync started); the page closes, since a second save would
    // refund twice.
    enum class SaveOutcome { Saved, NotSignedIn, NoSource, NoAmount, NeedsCurrency, Refused, LocalFailed };
    // The server call, then the returned bills and the balances in one
    // transaction, then the events. It reads this state only before the
    // request: the rest runs even when the state is gone.
    QCoro::Task<SaveOutcome> save();

    // The balances of a refund (database thread): the new amount reaches the
    // chosen account, an edit takes the old amount from the old account.
    static std::vector<Asset> processAssetOn(SqlConnection &c, const QList<Bill> &bills,
        const std::optional<Bill> &oldRefund, std::optional<qint64> accountId,
        std::optional<CurrencyExtra> currency, double amount, const QString &baseCurrency);

private:
    // Everything a save needs once its request is out.
    struct AcceptedWrite {
        QString uid;
        qint64 sourceId = -1;
        Json values;
        std::optional<Bill> oldRefund;
        std::optional<qint64> accountId;
        std::optional<CurrencyExtra> currency;
        double amount = 0;
        QString baseCurrency;
    };
    static QCoro::Task<SaveOutcome> submit(AcceptedWrite job);

    QString _amountText;
    std::optional<CurrencyValues> _values;
};
