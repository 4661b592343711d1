/*
 * Writes timestamped lines under one mutex to three places: a bounded list in memory, the log file
 * while it is open, and standard error. Logging works before open and after close, with the file
 * left out. The shared state is built on first use.
 */
#include "util/server_log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>

namespace {
struct LogState {
    QMutex mutex;
    QFile file;
    QStringList recent;
};

LogState &state()
{
    static LogState s;
    return s;
}

void write(const char *level, const QString &line)
{
    LogState &s = state();
    const QString text = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ')
        + QLatin1String(level) + QLatin1Char(' ') + line;
    QMutexLocker lock(&s.mutex);
    // Keeps the newest 2000 lines; the oldest goes before each further one.
    if (s.recent.size() >= 2000)
        s.recent.removeFirst();
    s.recent.append(text);
    const QByteArray bytes = text.toUtf8() + '\n';
    if (s.file.isOpen()) {
        s.file.write(bytes);
        // Flushed per line, so a crash of the process does not lose lines still in the file's
        // buffer.
        s.file.flush();
    }
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}
} // namespace

bool ServerLog::open(const QString &path, QString *error)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    // The old file is closed first, so after a failed open lines reach only the other two places.
    if (s.file.isOpen())
        s.file.close();
    s.file.setFileName(path);
    if (!s.file.open(QIODevice::Append | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot open log file %1: %2").arg(path, s.file.errorString());
        return false;
    }
    return true;
}

void ServerLog::close()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
}

void ServerLog::info(const QString &line)
{
    write("INFO", line);
}

void ServerLog::warn(const QString &line)
{
    write("WARN", line);
}

QStringList ServerLog::recentForTest()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.recent;
}
