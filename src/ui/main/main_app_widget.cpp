#include "ui/main/main_app_widget.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/async/owned_wait.h"
#include "ui/home/home_page.h"

#include <QApplication>
#include <QTimer>

MainAppWidget::MainAppWidget(RootPageHooks hooks, QWidget *parent)
    : QWidget(parent)
    , _hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("main_app"));
    _homePage = new HomePage(this);
    initState();
    if (_hooks.initNativeMethodChannel)
        _hooks.initNativeMethodChannel(this);
    if (_hooks.readLockSettings)
        _hooks.readLockSettings();
    // X11 never reports the application hidden: a minimised or unmapped
    // window only turns it inactive, so every one of these signals counts.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState s) { checkForeground(s); });
    rebuild();
}

MainAppWidget::~MainAppWidget()
{
    dispose();
}

EventMap MainAppWidget::initEventBus()
{
    return { { QStringLiteral("account.change"), [this](const QVariant &) {
                  _state.onAccountChange();
                  if (_hooks.readLockSettings)
                      _hooks.readLockSettings();
                  rebuild();
              } } };
}

void MainAppWidget::onPause()
{
    // A short absence of a page that shows the lock is no unlock.
    if (_lockScreen)
        return;
    _state.onPause(Clock::instance().nowMs());
}

void MainAppWidget::checkForeground(Qt::ApplicationState appState)
{
    QWidget *top = window();
    const bool shown = !_windowHidden && top->isVisible() && !(top->windowState() & Qt::WindowMinimized);
    const bool foreground = appState == Qt::ApplicationActive && shown;
    if (!foreground) {
        onPause();
        // Shown again but not active yet (the desktop activates on a click):
        // lock now, or the page is readable until then.
        if (shown && lockSet() && _state.showsLock(true, Clock::instance().nowMs()))
            rebuild();
    } else if (_state.lastPauseTime() > 0) {
        onResume();
    }
    if (foreground && _lockScreen && !_lockScreen->isAncestorOf(QApplication::focusWidget()))
        _lockScreen->setFocus(Qt::ActiveWindowFocusReason);
}

void MainAppWidget::watchWindow()
{
    QWidget *top = window();
    if (top == _watchedWindow)
        return;
    if (_watchedWindow && _watchedWindow != _lockHost)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    top->installEventFilter(this);
    if (_watchedHandle)
        _watchedHandle->removeEventFilter(this);
    _watchedHandle = top->windowHandle();
    if (_watchedHandle)
        _watchedHandle->installEventFilter(this);
}

void MainAppWidget::onResume()
{
    if (_state.onResume(Clock::instance().nowMs()))
        rebuild();
}

void MainAppWidget::rebuild()
{
    const bool showLock
        = lockSet() && _state.showsLock(true, Clock::instance().nowMs()) && _hooks.buildLockScreen;
    if (showLock && !_lockScreen) {
        QPointer<MainAppWidget> self = this;
        _lockScreen = _hooks.buildLockScreen([self](bool ok) {
            if (self)
                self->onAuthFinished(ok);
        });
        if (_lockScreen)
            placeLockScreen();
    } else if (!showLock && _lockScreen) {
        _lockScreen->hide();
        _lockScreen->deleteLater();
        _lockScreen = nullptr;
    }
}

QWidget *MainAppWidget::lockHost()
{
    // Over the whole window, so pages and sheets opened above the home stay covered.
    QWidget *top = window();
    return top && top != this ? top : this;
}

void MainAppWidget::placeLockScreen()
{
    QWidget *host = lockHost();
    if (_lockScreen->parentWidget() != host) {
        if (_lockHost && _lockHost != _watchedWindow)
            _lockHost->removeEventFilter(this);
        _lockScreen->setParent(host);
        _lockHost = host;
        if (host != this)
            host->installEventFilter(this);
    }
    _lockScreen->setGeometry(host->rect());
    _lockScreen->show();
    _lockScreen->raise();
}

bool MainAppWidget::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _lockHost && e->type() == QEvent::Resize && _lockScreen)
        _lockScreen->setGeometry(_lockHost->rect());
    if (watched == _watchedHandle && _watchedHandle && e->type() == QEvent::Expose) {
        const bool hidden = !_watchedHandle->isExposed();
        if (hidden != _windowHidden) {
            _windowHidden = hidden;
            checkForeground(qGuiApp->applicationState());
        }
    }
    if (watched == _watchedWindow) {
        switch (e->type()) {
        case QEvent::Hide:
            // Also sent, spontaneously, when the window manager unmaps a still "visible" window.
            _windowHidden = true;
            checkForeground(qGuiApp->applicationState());
            break;
        case QEvent::Show:
            _windowHidden = false;
            checkForeground(qGuiApp->applicationState());
            break;
        case QEvent::WindowStateChange:
            checkForeground(qGuiApp->applicationState());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void MainAppWidget::onAuthFinished(bool success)
{
    _state.onAuthFinished(success);
    rebuild();
    if (success)
        loadQuickOpen();
}

void MainAppWidget::resizeEvent(QResizeEvent *)
{
    _homePage->setGeometry(rect());
    if (_lockScreen && _lockScreen->parentWidget() == this)
        _lockScreen->setGeometry(rect());
}

void MainAppWidget::showEvent(QShowEvent *)
{
    watchWindow();
    // Built before the window held this page: it moves up to the window.
    if (_lockScreen && _lockScreen->parentWidget() != lockHost())
        placeLockScreen();
    if (_firstFrameSeen)
        return;
    _firstFrameSeen = true;
    // After the first frame has been painted.
    QPointer<MainAppWidget> self = this;
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->onFirstFrame();
    });
}

void MainAppWidget::onFirstFrame()
{
    fireAndForget(checkDB(), "MainAppWidget.checkDB");
    trackAppStartOnce();
    if (_hooks.enteredHome)
        _hooks.enteredHome();
    if (!lockSet())
        loadQuickOpen();
}

void MainAppWidget::trackAppStartOnce()
{
    const bool quick = _hooks.quickOpenOn && _hooks.quickOpenOn();
    if (auto type = _state.trackAppStartOnce(lockSet(), quick, Clock::instance().nowMs())) {
        if (_hooks.trackAppStart)
            _hooks.trackAppStart(*type);
    }
}

void MainAppWidget::loadQuickOpen()
{
    if (!_state.beginQuickOpen())
        return;
    if (!(_hooks.quickOpenOn && _hooks.quickOpenOn()))
        return;
    QPointer<MainAppWidget> self = this;
    QTimer::singleShot(kQuickOpenDelayMs, this, [self]() {
        if (self && self->_state.quickOpenStillWanted() && self->_hooks.openNewBill)
            self->_hooks.openNewBill();
    });
}

QCoro::Task<> MainAppWidget::checkDB()
{
    // A page closed meanwhile ends the wait, and with it this task.
    if (co_await OwnedWait(this, std::chrono::milliseconds(kCheckDbDelayMs)) != WaitEnd::Elapsed)
        co_return;
    QPointer<MainAppWidget> self = this;
    if (!_hooks.checkDatabaseDamaged)
        co_return;
    auto check = _hooks.checkDatabaseDamaged;
    const bool damaged = co_await check();
    if (!self || !damaged)
        co_return;
    if (_hooks.interruptSync)
        _hooks.interruptSync();
    if (_hooks.offerRepair) {
        auto offer = _hooks.offerRepair;
        co_await offer();
    }
}
