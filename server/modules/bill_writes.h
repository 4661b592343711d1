#pragma once

#include "common/json/json.h"
#include "common/money/amount_rule.h"
#include "common/records/bill.h"
#include "store/store.h"

#include <QString>

#include <optional>
#include <vector>

// Bills that the server itself creates, changes or deletes (deposits,
// refunds, reimbursements, batch edits), written through the synchronised
// bill store so every member's next pull brings them, and the balances of
// the accounts those bills move. Every function runs inside the caller's
// transaction.
namespace BillWrites {

struct StoredBill {
    qint64 id = 0;
    QString shelf;
    Json body; // the bill as the client reads it
    qint64 bookId() const;
    int type() const;
    QString userId() const;
};

// A live bill of a book the user is a member of. `foreign` is set when the
// bill exists live in a book the user cannot see (the caller refuses then).
std::optional<StoredBill> liveBill(Sql &db, qint64 id, const QString &userId, bool *foreign = nullptr);

// A fresh bill id of the client's form (milliseconds and six random digits),
// never one the store holds.
qint64 newBillId(Sql &db);

// The bill's extra as an object: the client sends it as an object or as its
// JSON text.
Json extraOf(const Json &bill);

// Stores the changed bill with an edit time later than its last one, so a
// device's older copy loses to it; moved to `bookId`'s shelf when given.
void save(Sql &db, StoredBill &bill, qint64 now, std::optional<qint64> bookId = std::nullopt);
// Stores a new bill of the user.
void create(Sql &db, const QString &userId, Json body, qint64 now);
void remove(Sql &db, const StoredBill &bill, qint64 now);

// Moves the balances of the bill's creator's own accounts by the shared
// balance rule, `sign` 1 when it is made, -1 when it is undone. Accounts of
// anyone else are never touched, whatever ids a bill names; a body the app
// could not read as a bill moves nothing.
// `holding`: an account whose balance holds the bill already (a debt opened
// with its amount), left as it is.
void applyBalance(Sql &db, const Json &bill, int sign, qint64 holding = -1);

// The user's own account as the account list shows it, or null.
Json accountOf(Sql &db, const QString &userId, qint64 accountId);
bool ownsAccount(Sql &db, const QString &userId, qint64 accountId);
// The account's currency, the user's base currency when it has none.
QString accountCurrency(Sql &db, const QString &userId, qint64 accountId);

// A bill's currency values ("ss", "sv", "ts", "tv", "bs", "bv"); none when
// malformed.
std::optional<Json> currencyValues(const Json &v);
// A list of texts (tag ids, image keys); none when malformed.
std::optional<Json> textList(const Json &v, int maxItems);

// Money fields refuse what is not a finite amount within this bound.
inline constexpr double kMaxMoney = AmountRule::kMaxAmount;

} // namespace BillWrites
