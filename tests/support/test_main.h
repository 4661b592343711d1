#pragma once

#include <QTemporaryDir>
#include <memory>

// Gives the whole test run its own data directory (DOVANE_DATA_DIR), so no
// test ever reads or writes a user's real files.
std::unique_ptr<QTemporaryDir> makeScratchDataDir();
