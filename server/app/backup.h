#pragma once

#include <QString>

struct ServerConfig;

// A consistent copy of the SQLite database, taken while the server runs: a
// reader's snapshot written whole to `target` (which must not exist yet), so
// every write committed before it began is in the copy and none half. The
// copy's change and id counters are moved far ahead, so that once restored it
// never hands out a number devices already hold.
// PostgreSQL is backed up with pg_dump instead; false with the reason.
bool writeBackup(const ServerConfig &config, const QString &target, QString *error);
