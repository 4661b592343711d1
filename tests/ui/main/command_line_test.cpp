#include "test_paths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program itself asked for its help: it prints the usage and leaves,
// without a window and without touching its data directory.
TEST(CommandLineTest, HelpPrintsTheUsageAndStartsNothing)
{
    for (const char *flag : { "--help", "-h" }) {
        SCOPED_TRACE(flag);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DOVANE_DATA_DIR"), data.path());
        // Had the window started, it would stay up and the wait would fail.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(DOVANE_APP), { QString::fromLatin1(flag) });
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            FAIL() << "the program did not leave after its help";
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: dovane"))) << out.toStdString();
        for (const char *option :
            { "--window-size", "--open-route", "--theme", "--shortcut", "--server", "--help" })
            EXPECT_TRUE(out.contains(QString::fromLatin1(option))) << option;
        EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "the help wrote into the data directory";
    }
}

} // namespace
