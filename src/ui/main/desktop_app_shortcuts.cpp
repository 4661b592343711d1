#include "ui/main/desktop_app_shortcuts.h"

#include "ui/main/main_window.h"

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
