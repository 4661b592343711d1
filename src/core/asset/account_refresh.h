#pragma once

#include <QCoro/QCoroTask>

// The device moves no balance for the bills it pulls or the server makes:
// the server's accounts carry them. After such bills every account takes the
// server's balance.
namespace AccountRefresh {
// Every account of the signed-in user as the server holds it, written over
// the local rows (rows the server no longer lists stay). False when the
// server could not be asked or the rows could not be written, and when the
// figures were left alone: a newer refresh was asked for, or the device
// holds bills the server has not taken yet (the sync that sends them
// refreshes again). A bill a push reply passed over, unchanged since, does
// not count: the server will not take it as it is.
QCoro::Task<bool> takeServerAccounts();
// The same where nobody waits for the answer.
QCoro::Task<> takeServerAccountsQuietly();
} // namespace AccountRefresh
