#pragma once

#include <QString>

class Sql;

namespace AccountBills {
// After the user deleted an account of theirs: the bills that go with it
// become tombstones, the others lose it, each with a new change number so
// every device of theirs and the books' members hear of it. No balance moves.
// The number of bills removed.
int accountDeleted(Sql &sql, const QString &userId, qint64 accountId);
} // namespace AccountBills
