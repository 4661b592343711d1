#pragma once

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "common/records/bill.h"
#include "database/bill_query.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqlConnection;

// How a completion or a cancellation ended. LocalFailed: the server
// accepted, the local write failed; the user was told and a forced sync
// brings the server's rows. Doing it again would reach the server twice.
enum class BxOutcome { Stored, Refused, LocalFailed };

// The operations behind reimbursement management.
class IBxPresenter {
public:
    virtual ~IBxPresenter() = default;
    virtual QCoro::Task<QList<Bill>> refresh(
        BXFilterType filterType, qint64 bookId, std::optional<QString> keyword, bool includeSubCategories)
        = 0;
    virtual QCoro::Task<BxOutcome> doBaoxiao(std::optional<Asset> account, QHash<qint64, Bill> selection,
        qint64 time, std::optional<CurrencyValues> values, std::optional<QStringList> images, double amount,
        QString remark, std::optional<QStringList> tagIds)
        = 0;
    virtual QCoro::Task<BxOutcome> cancelBaoXiao(QHash<qint64, Bill> selection) = 0;
};

// Loads the reimbursable bills of a book, completes a reimbursement of the
// selected bills on the server and cancels reimbursements, writing the
// results into the local database. Holds no state.
class BxPresenterImpl : public IBxPresenter {
public:
    QCoro::Task<QList<Bill>> refresh(BXFilterType filterType, qint64 bookId, std::optional<QString> keyword,
        bool includeSubCategories) override;
    QCoro::Task<BxOutcome> doBaoxiao(std::optional<Asset> account, QHash<qint64, Bill> selection, qint64 time,
        std::optional<CurrencyValues> values, std::optional<QStringList> images, double amount,
        QString remark, std::optional<QStringList> tagIds) override;
    QCoro::Task<BxOutcome> cancelBaoXiao(QHash<qint64, Bill> selection) override;

    // The bill's outstanding amount in `currency`: its value there, less its
    // loaded refunds and reimbursement records there, each step to 2 decimals.
    static double outstandingIn(const Bill &bill, const QString &currency);
    // Time ascending, then pack id, then id.
    static QList<Bill> sortByTimeAsc(QList<Bill> bills);
    // The entries sent: bill id text to {"money"} shares of `amount` in time
    // order, or to {"curr"} shares of the values' source amount with the
    // target and base amounts in proportion. None when values are given
    // whose source amount is 0 or less (no ratio can be formed).
    static std::optional<Json> buildEntries(const QList<Bill> &sortedBills, double amount,
        const std::optional<CurrencyValues> &values, const QString &baseCurrency);

    // The local revert of a cancellation (database thread, one transaction).
    static void _processUnBaoxiaoAssetsOn(
        SqlConnection &c, const QList<Bill> &selected, const QString &userId, const QString &baseCurrency);
};
