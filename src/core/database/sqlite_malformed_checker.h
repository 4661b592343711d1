#pragma once

#include <QCoro/QCoroTask>

class SqlConnection;
#include <QString>

#include <functional>

// Finds out at start-up whether the local database file can be read, and
// repairs a damaged one. Only real damage counts (not a database, SQLite
// reports corruption, the category table is missing); a passing condition
// such as a lock held elsewhere or a full disk leaves the file alone. The
// repair never deletes: the damaged file is moved aside with a time stamp,
// so bills not yet pushed can still be recovered from it.
class SqliteMalformedChecker {
public:
    struct SyncHooks {
        std::function<void()> reset; // stop and forget sync positions
        std::function<void()> startSync; // start a sync without waiting
    };
    static void setSyncHooks(SyncHooks hooks);

    // Reads one category, then runs SQLite's quick_check over the file.
    static QCoro::Task<bool> checkDBMalformed();
    // True when quick_check reports a fault on that connection.
    static bool quickCheckFinds(SqlConnection &c);
    // quick_check of the file on a connection of its own, in the calling
    // thread. A file it cannot read for a passing reason counts as sound.
    static bool quickCheckFile(const QString &path);
    // Gives the path the damaged file was moved to (empty when there was no
    // file). Throws when the file could not be moved; then no sync starts.
    static QCoro::Task<QString> repairDBMalformed();
};
