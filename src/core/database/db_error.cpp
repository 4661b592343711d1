/*
 * Builds database errors and sorts them into the kinds that callers act on. The SQLite code
 * decides first, and the message text helps where the code is missing or too general. With the
 * file's path at hand, an open failure can be sorted once more.
 */
#include "core/database/db_error.h"

#include <QFileInfo>

namespace {
// SQLite's primary result codes.
constexpr int kError = 1, kBusy = 5, kLocked = 6, kNoMem = 7, kReadOnly = 8, kIoErr = 10, kCorrupt = 11,
              kFull = 13, kCantOpen = 14, kProtocol = 15, kNotADb = 26;

DbError::Kind classify(int code, const QString &text)
{
    // The low byte is the primary code; extended codes add detail above it. For example 266 & 0xff
    // is 10, an I/O error, while the -1 for "no code" gives 255, matches no case and goes on to
    // the texts.
    switch (code & 0xff) {
    case kNotADb:
        return DbError::Kind::NotADatabase;
    case kCorrupt:
        return DbError::Kind::Corrupt;
    case kBusy:
    case kLocked:
    case kNoMem:
    case kReadOnly:
    case kIoErr:
    case kFull:
    case kCantOpen:
    case kProtocol:
        return DbError::Kind::Transient;
    case kError:
        // Code 1 covers many unrelated failures, so only the text can single out a missing table.
        if (text.contains(QLatin1String("no such table")))
            return DbError::Kind::MissingTable;
        break;
    default:
        break;
    }
    // QtSql sometimes reports without a code; its texts still tell.
    if (text.contains(QLatin1String("file is not a database")))
        return DbError::Kind::NotADatabase;
    if (text.contains(QLatin1String("malformed")))
        return DbError::Kind::Corrupt;
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("unable to open")))
        return DbError::Kind::Transient;
    return DbError::Kind::Other;
}
} // namespace

DbError::DbError(const QString &message, const QString &statement, int sqliteCode, Kind kind)
    : std::runtime_error(message.toStdString())
    , _statement(statement)
    , _code(sqliteCode)
    , _kind(kind)
{
}

DbError DbError::fromSql(const QSqlError &error, const QString &statement)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString text = error.text();
    return DbError(text, statement, ok ? code : -1, classify(ok ? code : -1, text));
}

// Changes only a transient failure to open, and only if the path can't hold a file: a folder sits
// there, or the parent is itself a plain file. A path that is merely absent keeps its transient
// kind. The statement and code are carried over, and the first message stays in parentheses.
DbError DbError::atPath(const DbError &error, const QString &path)
{
    // The text is checked too because an error without a code holds -1, which never equals 14
    // after the mask.
    const bool cannotOpen = (error.sqliteCode() & 0xff) == kCantOpen
        || QString::fromUtf8(error.what()).contains(QLatin1String("unable to open"));
    if (error.kind() != Kind::Transient || !cannotOpen)
        return error;
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const bool blocked = (file.exists() && !file.isFile()) || (folder.exists() && !folder.isDir());
    if (!blocked)
        return error;
    return DbError(QStringLiteral("the database path is not a file: ") + path + QStringLiteral(" (")
            + QString::fromUtf8(error.what()) + QLatin1Char(')'),
        error.statement(), error.sqliteCode(), Kind::NotADatabase);
}

// The kind is given directly, as there is no SQLite error to classify.
DbError DbError::stopped()
{
    return DbError(QStringLiteral("the database thread has stopped"), QString(), 0, Kind::Stopped);
}
