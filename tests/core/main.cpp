/*
 * Runs the linked GoogleTest tests with a scratch data directory and a QCoreApplication alive
 * throughout.
 */
#include "support/session_reset.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    installSessionReset();
    installCrashTrace();
    auto dataDir = makeScratchDataDir();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
