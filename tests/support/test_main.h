#pragma once

#include <QTemporaryDir>
#include <memory>

// Gives the whole test run its own data directory (DOVANE_DATA_DIR), so no
// test ever reads or writes a user's real files, and keeps the desktop's
// keyring out of it (DOVANE_NO_KEYRING).
std::unique_ptr<QTemporaryDir> makeScratchDataDir();

// A test process that crashes prints its stack (module and offset per frame:
// `addr2line -f -C -e <binary> <offset>` names them), so a crash seen once on a
// loaded machine can be traced afterwards.
void installCrashTrace();
