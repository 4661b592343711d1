#pragma once

#include <QString>

// The server's log: one line per event, to the log file when one is set and
// to standard error. Callers never pass a password, code, token or key: a
// line names what happened and to whom, never a secret's value.
namespace ServerLog {
bool open(const QString &path, QString *error);
void close();
void info(const QString &line);
void warn(const QString &line);
// Lines written since start, for tests that check what the log holds.
QStringList recentForTest();
} // namespace ServerLog
