#include "core/database/database.h"
#include "support/session_reset.h"
#include "support/test_main.h"
#include "ui/base/animations.h"
#include "ui/main/crash_catching_application.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/dovane_style.h"
#include "ui/web/web_content_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {
// Routes a test (or the shipped start-up it runs) defines never reach the next test.
class NamedRoutesReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { NamedRoutes::resetForTest(); }
};
} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    installSessionReset();
    installCrashTrace();
    ::testing::UnitTest::GetInstance()->listeners().Append(new NamedRoutesReset);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto dataDir = makeScratchDataDir();
    // The application class the product runs; it changes nothing until a
    // test installs the crash catcher.
    WebContentView::prepareProcess();
    CrashCatchingApplication app(argc, argv);
    // One packaged font, so text measures the same on every machine.
    const char *font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(font)) < 0)
        qWarning("test font %s not found", font);
    // Transitions land at once, so no test waits on an animation.
    Animations::setInstant(true);
    DovaneStyle::install();
    const int result = RUN_ALL_TESTS();
    // A load a test left running must not reach the database while Qt goes down.
    DBProvider::shutdown();
    // Answers the last test left on their way (a read the database thread
    // finished, the result of a route closed with its window) are delivered,
    // so the tasks waiting for them end instead of being reported as leaks.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::sendPostedEvents();
    return result;
}
