#pragma once

#include "common/json/json.h"
#include "common/records/bill.h"
#include "common/records/bill_extra.h"
#include "store/store.h"

#include <QDate>
#include <QString>

class ServerContext;

// Repeat tasks and instalment plans: kept per user, and the bills they make
// written into the synchronised bill store, so the owner's next pull brings
// them. Every function but runDay runs inside the caller's transaction.
namespace Schedules {

// Bills one call makes at most for one task or plan; a run that stops there
// goes on where it stopped.
inline constexpr int kBillsPerCall = 400;

// The bills of the task or plan due up to `today` that are not made yet,
// made now; the row is updated. A task or plan that is not running makes
// none. The bills come back as the client reads them.
Json runTask(Sql &db, const Json &holidays, qint64 taskId, const QDate &today, qint64 now);
Json runPlan(Sql &db, qint64 planId, const QDate &today, qint64 now);

// The day's run: every running task and plan of every user, each in a
// transaction of its own, until nothing more is due.
void runDay(ServerContext &ctx, const QDate &today);

// How many of the user's running or suspended tasks, and running plans,
// take money from or bring it to the account.
qint64 tasksOfAccount(Sql &db, const QString &userId, qint64 accountId);
qint64 plansOfAccount(Sql &db, const QString &userId, qint64 accountId);
// The user's plans on the card as the plan list answers them, oldest first:
// the account lists carry them, so a card read from the server shows what
// its plans still owe.
Json plansOfCard(Sql &db, const QString &userId, qint64 accountId);

// Shared by the two kinds of schedule.
namespace Bills {
// A new bill id of the app's form (milliseconds and six digits) that no
// stored bill has; the app's own ids take 100000-199999 as their last
// digits, these never do.
qint64 newId(Sql &db);
// A pack id for a new task or plan, of the same form.
qint64 newPackId(Sql &db);
// The name of the user's own account, or none.
std::optional<QString> accountName(Sql &db, const QString &userId, qint64 accountId);
bool ownsAccount(Sql &db, const QString &userId, qint64 accountId);
// A bill of the user's with every key the app reads, at its defaults.
Bill base(Sql &db, const QString &userId, qint64 bookId, int type, qint64 time, qint64 now);
// The category a made bill carries: none when the app could not read it.
std::optional<Category> category(const Json &value);
// The extra record of a made bill: fee or coupon, tag ids, flag bits.
BillExtra extra(double transfee, const std::optional<QStringList> &tags, qint64 flag);
// A list of texts (ids, image keys) sent as a list or its JSON text; none
// when there are none.
std::optional<QStringList> texts(const Json &value);
// Stores a bill the server made in the book's shelf, so it is pulled.
void store(Sql &db, const QString &userId, const Json &bill, qint64 now);
// A book the bills may go to: -1 (the user's own) or one the user is a
// member of.
bool usableBook(Sql &db, const QString &userId, qint64 bookId);
} // namespace Bills

} // namespace Schedules
