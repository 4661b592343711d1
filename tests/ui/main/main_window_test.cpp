/*
 * Checks the main window from outside: the size it opens at, when it saves that size, frame
 * brightness, closing, the quit key and the frame-rate overlay. The size tests hand it an
 * in-memory store before the window is configured or shown, then look at what was recorded. Saves
 * are debounced, so the resize tests pump events past MainWindow::kSaveSizeDebounceMs to let one
 * happen. ThemeState is shared by the whole process, so what the brightness test sets outlives its
 * window.
 */
#include "support/await.h"
#include "ui/main/desktop_app_shortcuts.h"
#include "ui/main/main_window.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct FakeStore {
    QMap<QString, double> values;
    QStringList writes;
    // Both callbacks capture this, so the fake must outlive the window given them; the tests
    // declare it before the window, and it is destroyed after.
    WindowSizeStore store()
    {
        return { [this](const QString &k) -> std::optional<double> {
                    // A missing key must come back as nullopt; values.value(k) alone would give
                    // 0.0, a stored size of zero.
                    if (!values.contains(k))
                        return std::nullopt;
                    return values.value(k);
                },
            [this](const QString &k, double v) {
                values[k] = v;
                writes << k;
            } };
    }
};
} // namespace

TEST(MainWindow, OpensAtTheStoredSizeClampedToTheDisplaysAndCentred)
{
    FakeStore store;
    store.values["window_last_w"] = 1500;
    store.values["window_last_h"] = 1000;
    MainWindow window;
    window.setSizeStore(store.store());
    window.setTitleSource([] { return QStringLiteral("Dovane Books"); });
    const std::vector<DisplayArea> displays { { QSizeF(1920, 1080), QSizeF(1920, 1040) },
        { QSizeF(1280, 1024), QSizeF(1280, 984) } };
    window.configure(displays, QRect(0, 0, 1920, 1040));
    // The tightest limits over both displays win: width min(1920, 1280) = 1280 and height
    // min(1040, 984) = 984.
    EXPECT_EQ(window.size(), QSize(1280, 984));
    // Centred in the 1920 x 1040 area: (1920 - 1280) / 2 = 320 and (1040 - 984) / 2 = 28.
    EXPECT_EQ(window.geometry().topLeft(), QPoint(320, 28));
    EXPECT_EQ(window.minimumSize(), QSize(400, 500));
    EXPECT_EQ(window.windowTitle(), "Dovane Books");
    EXPECT_TRUE(store.writes.isEmpty()) << "configuring is not a resize by the user";
    ASSERT_NE(window.navigator(), nullptr);
    EXPECT_NE(window.findChild<QWidget *>("home_root"), nullptr);
}

TEST(MainWindow, ResizesAreStoredOnceTheyPause)
{
    FakeStore store;
    MainWindow window;
    window.setSizeStore(store.store());
    window.configure({}, QRect());
    EXPECT_EQ(window.size(), QSize(1200, 700));
    window.show();
    // Showing may itself schedule a save; waiting it out before the clear keeps it from counting
    // among the writes below.
    pumpEvents(MainWindow::kSaveSizeDebounceMs + 50);
    store.writes.clear();
    window.resize(900, 650);
    window.resize(880, 640);
    window.resize(860, 630);
    EXPECT_TRUE(store.writes.isEmpty());
    pumpEvents(MainWindow::kSaveSizeDebounceMs + 100);
    // One width and one height for three resizes: 900 x 650 and 880 x 640 are skipped.
    EXPECT_EQ(store.writes, QStringList({ "window_last_w", "window_last_h" }));
    EXPECT_EQ(store.values["window_last_w"], 860);
    EXPECT_EQ(store.values["window_last_h"], 630);
}

TEST(MainWindow, APendingSizeIsWrittenWhenTheWindowCloses)
{
    FakeStore store;
    MainWindow window;
    window.setSizeStore(store.store());
    window.show();
    pumpEvents(MainWindow::kSaveSizeDebounceMs + 50);
    window.resize(700, 600);
    // No events are pumped after the resize, so the close itself has to write the 700.
    window.close();
    EXPECT_EQ(store.values.value("window_last_w"), 700);
}

TEST(MainWindow, FrameBrightnessFollowsTheThemeId)
{
    ThemeState &theme = ThemeState::instance();
    theme.setPlatformDarkReader([] { return true; });
    MainWindow window;
    theme.setThemeId("white");
    EXPECT_FALSE(window.frameDark());
    theme.setThemeId("dblack");
    EXPECT_TRUE(window.frameDark());
    theme.setThemeId("");
    EXPECT_TRUE(window.frameDark()) << "follows the dark platform";
    theme.setPlatformDarkReader([] { return false; });
    EXPECT_FALSE(window.frameDark());
}

TEST(MainWindow, CloseCurrentRoutePopsPagesThenHidesTheWindow)
{
    MainWindow window;
    window.show();
    window.navigator()->pushPage(new QWidget(), "detail");
    window.closeCurrentRouteOrHideWindow();
    EXPECT_EQ(window.navigator()->depth(), 1);
    EXPECT_TRUE(window.isVisible());
    // At depth 1 no page is left to pop, so the same call hides the window.
    window.closeCurrentRouteOrHideWindow();
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, CtrlQQuitsFromAnyPage)
{
    MainWindow window;
    auto *shortcuts = new DesktopAppShortcuts(&window);
    int quits = 0;
    shortcuts->setQuitAction([&quits] { ++quits; });
    window.show();
    window.navigator()->pushPage(new QWidget(), "deep");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Sent to the pushed page, not the window: the shortcut has to work while a page covers the
    // home.
    QTest::keyClick(window.navigator()->top(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    QTest::keyClick(window.navigator()->top(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(quits, 1) << "Ctrl+Shift+Q is not the quit key";
}

TEST(MainWindow, FrameRateOverlayIsHiddenUntilAsked)
{
    MainWindow window;
    EXPECT_FALSE(window.fpsOverlayVisible());
    window.setFpsOverlayVisible(true);
    EXPECT_TRUE(window.fpsOverlayVisible());
}
