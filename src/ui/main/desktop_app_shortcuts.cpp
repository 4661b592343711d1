#include "ui/main/desktop_app_shortcuts.h"

#include "ui/home/home_page.h"
#include "ui/main/main_window.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <QCoreApplication>
#include <QShortcut>

DesktopAppShortcuts::DesktopAppShortcuts(MainWindow *window)
    : QObject(window)
    , _window(window)
{
    _quitShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    _quitShortcut->setObjectName(QStringLiteral("quit_shortcut"));
    _quitShortcut->setContext(Qt::WindowShortcut);
    _quitShortcut->setAutoRepeat(true);
    connect(_quitShortcut, &QShortcut::activated, this, &DesktopAppShortcuts::quitDesktopApp);
    _newBillShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), window);
    _newBillShortcut->setObjectName(QStringLiteral("new_bill_shortcut"));
    _newBillShortcut->setContext(Qt::WindowShortcut);
    _newBillShortcut->setAutoRepeat(false);
    connect(_newBillShortcut, &QShortcut::activated, this, [this] { newBillFromHome(); });
}

bool DesktopAppShortcuts::newBillFromHome()
{
    Navigator *nav = _window ? _window->navigator() : nullptr;
    Route *top = nav ? nav->top() : nullptr;
    // Only the home itself: over another page or a sheet the key means nothing.
    if (!top || top != nav->routes().first() || !top->content())
        return false;
    auto *home = top->content()->findChild<HomePage *>();
    if (!home || !home->isVisible())
        return false;
    NamedRoutes::push(Routes::kSubmitBill, {}, home);
    return true;
}

void DesktopAppShortcuts::quitDesktopApp()
{
    if (_quit) {
        _quit();
        return;
    }
    if (_window)
        _window->deleteLater();
    QCoreApplication::exit(0);
}
