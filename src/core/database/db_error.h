#pragma once

#include <QSqlError>
#include <QString>

#include <stdexcept>

// A failed database operation, with the statement that failed and SQLite's
// result code. Its kind separates a damaged file from a passing condition
// (a lock held by another program, a full disk), which must never lead to
// throwing the file away.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        NotADatabase, // the file is not an SQLite database
        Corrupt, // SQLite reports a malformed image
        MissingTable, // a table the schema must have is absent
        NewerVersion, // written by a newer version of the app: left as it is
        Transient, // busy, locked, full, I/O, cannot open, read-only
        Other, // anything else (a constraint, a statement error)
        Stopped, // the database thread has ended; nothing runs any more
    };

    DbError(const QString &message, const QString &statement, int sqliteCode, Kind kind);

    // From a failed QtSql call.
    static DbError fromSql(const QSqlError &error, const QString &statement);
    // A job issued after the database thread ended.
    static DbError stopped();
    // `error` raised while opening the file at `path`: a file that cannot be
    // opened because a folder (or anything but a file) stands in its place
    // stays so however often it is retried; it counts as a damaged file, so
    // the repair is offered, never as a passing condition.
    static DbError atPath(const DbError &error, const QString &path);

    const QString &statement() const { return _statement; }
    int sqliteCode() const { return _code; }
    Kind kind() const { return _kind; }
    bool isDamage() const
    {
        return _kind == Kind::NotADatabase || _kind == Kind::Corrupt || _kind == Kind::MissingTable;
    }
    // What SQLite itself reports as a broken file, whichever statement ran.
    bool isCorruption() const { return _kind == Kind::NotADatabase || _kind == Kind::Corrupt; }

private:
    QString _statement;
    int _code;
    Kind _kind;
};
