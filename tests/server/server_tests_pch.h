#pragma once
// The server tests' precompiled header: the server's, and the test framework.
#include "server/pch/server_pch.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
