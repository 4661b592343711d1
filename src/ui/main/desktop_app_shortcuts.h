#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class MainWindow;
class QShortcut;

// Key bindings that work on every page of the window: Ctrl+Q quits (held
// repeats count too). Closing the current route has no key on this platform;
// closeCurrentRouteOrHideWindow is its action. Ctrl+N, the desktop's "new",
// opens a new bill while the home is the page on top.
class DesktopAppShortcuts : public QObject {
    Q_OBJECT
public:
    explicit DesktopAppShortcuts(MainWindow *window);

    // What quitting does; by default the window is destroyed and the event
    // loop ends with exit code 0.
    void setQuitAction(std::function<void()> quit) { _quit = std::move(quit); }
    void quitDesktopApp();
    // False when the home is not on top (nothing opens).
    bool newBillFromHome();

private:
    QPointer<MainWindow> _window;
    QShortcut *_quitShortcut;
    QShortcut *_newBillShortcut;
    std::function<void()> _quit;
};
