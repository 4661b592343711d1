#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

// What the device keeps of a deleted account, and how it goes: the rows
// first, in one transaction, then the settings, then the cache folders. A
// durable marker, set before anything is erased and cleared after the last
// step, lets the next start finish an erase a kill interrupted.
namespace AccountErase {
// Sys key of the marker: the id of the account whose erase is unfinished.
inline const QString kPendingKey = QStringLiteral("account_erase_pending");

// One table of user data and the rows of the user in it: `where` binds the
// user's id for every "?" and may use the temporary table "erase_books" of
// the user's own and shared books.
struct UserTable {
    const char *table;
    const char *where;
};
// Every table of user data, in the order they are erased.
const std::vector<UserTable> &userTables();
// The tables that hold nothing of any one user (catalogues, caches).
const QStringList &sharedTables();
// The tables the remark index keeps for itself: its rows go with the
// bills', and the erase rewrites the index so nothing of them stays behind.
const QStringList &indexTables();
// The folders of caches and inboxes, removed whole.
QStringList folders();

// Notes, durably, that the account's erase has begun.
void markPending(const QString &userId);
// The whole erase (marked first when it is not yet); true when every step worked (the marker then cleared).
QCoro::Task<bool> run(QString userId);
// At start-up: finishes an erase that a kill interrupted; true when none
// was pending or it finished.
QCoro::Task<bool> finishPending();
} // namespace AccountErase
