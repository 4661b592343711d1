#pragma once

#include "core/startup/root_page_state.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

// Calls of the root page into other areas. An empty hook is an owner not
// wired in yet; the page then skips that step.
class MainAppWidget;

struct RootPageHooks {
    // Installs the handler of incoming native calls; it lives with `page`.
    std::function<void(MainAppWidget *page)> initNativeMethodChannel;
    std::function<void()> readLockSettings; // re-read the user's app-lock settings
    std::function<bool()> lockIsSet;
    std::function<bool()> quickOpenOn; // the user's "isQuickOpen"
    std::function<QCoro::Task<bool>()> checkDatabaseDamaged;
    std::function<void()> interruptSync;
    // Shows the repair dialog and, on confirm, runs the repair.
    std::function<QCoro::Task<>()> offerRepair;
    std::function<void(const QString &startType)> trackAppStart;
    std::function<void()> openNewBill;
    // The lock screen; it calls back with the unlock's success.
    std::function<QWidget *(std::function<void(bool)> onFinished)> buildLockScreen;
    // Once per start, with the other first-frame tasks.
    std::function<void()> enteredHome;
};

// The body of the root route: the home page, with the lock screen over it
// while an unlock is needed, and the one-off tasks after the first frame.
class MainAppWidget : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr int kCheckDbDelayMs = 1500;
    static constexpr int kQuickOpenDelayMs = 250;

    explicit MainAppWidget(RootPageHooks hooks, QWidget *parent = nullptr);
    ~MainAppWidget() override;

    const RootPageState &state() const { return _state; }
    QWidget *homePage() const { return _homePage; }
    QWidget *lockScreen() const { return _lockScreen; }

    // A shortcut click or a link arrived from the native side.
    void markOpenedExternally() { _state.markOpenedExternally(); }
    void onPause();
    void onResume();
    // Rebuilds: shows or removes the lock screen.
    void rebuild();

protected:
    EventMap initEventBus() override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void onFirstFrame();
    void onAuthFinished(bool success);
    void trackAppStartOnce();
    void loadQuickOpen();
    QCoro::Task<> checkDB();
    QWidget *lockHost();
    // Pauses or resumes the lock clock from the window and application state.
    void checkForeground(Qt::ApplicationState appState);
    void watchWindow();
    void placeLockScreen();
    bool lockSet() const { return _hooks.lockIsSet && _hooks.lockIsSet(); }

    RootPageHooks _hooks;
    RootPageState _state;
    QWidget *_homePage;
    QPointer<QWidget> _lockScreen;
    QPointer<QWidget> _lockHost;
    QPointer<QWidget> _watchedWindow;
    // The watched window's native window: X11 unmaps and maps it again
    // (another desktop, a hiding dock) with no hide or show of the widget,
    // only exposure.
    QPointer<QWindow> _watchedHandle;
    bool _windowHidden = false;
    bool _firstFrameSeen = false;
};
