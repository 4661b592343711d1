#pragma once
// The core tests' precompiled header. The printers come after the test
// framework and inside this header: a header forced in ahead of it would
// keep every file from using the precompiled copy.
#include "pch/core_pch.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/qt_printers.h"
