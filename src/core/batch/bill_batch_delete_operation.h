#pragma once

#include "bean/asset.h"
#include "bean/user_log.h"
#include "common/records/bill.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class SqlConnection;

// What a batch deletion takes away, as the delete page shows it.
struct BillBatchDeletePlan {
    // The selected bills (packs opened) and their sub-bills, newest first.
    QList<Bill> bills;
    int subBillCount = 0;
    QList<int> types; // in first-seen order, each once
    QList<qint64> bookIds; // in first-seen order, each once
    QHash<qint64, QString> bookNames; // the books found locally
};

// The rules of deleting selected bills with the refunds and reimbursement
// records that hang on them. Deletion is one server operation; its local
// part is one transaction.
class BillBatchDeleteOperation {
public:
    // Packs give their inner bills (walked by the same rule); every bill once.
    static QList<Bill> normalizeDeleteBills(const QList<Bill> &bills);
    // The refund bills and, for a reimbursed expense, the reimbursement records.
    static QList<qint64> subBillIdsOf(const Bill &bill);
    // False when a signed-in user would delete another user's bill.
    static bool ownsAll(const QList<Bill> &bills, const QString &loginUserId);

    // The plan: normalised bills plus their sub-bills found locally, newest
    // first, with the types and books. None when loading fails.
    static QCoro::Task<std::optional<BillBatchDeletePlan>> load(QList<Bill> selected, QString loginUserId);

    enum class Outcome { Deleted, NotSignedIn, NotOwner, Refused, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString message; // the server's, when refused
    };
    // The server call, then the local rows, the sources that stay, the
    // balances and the audit log in one transaction, then the events.
    static QCoro::Task<Result> perform(QList<Bill> bills);

    // The local part (database thread): reverts each bill's balance by the
    // bill entry rules, removes the rows and detaches deleted sub-bills from
    // sources that stay, and writes the audit entry when one is given.
    // Gives the accounts written.
    static std::vector<Asset> applyLocalOn(SqlConnection &c, const QList<qint64> &ids,
        const QString &baseCurrency, const std::optional<UserLog> &log);
};
