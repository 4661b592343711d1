#include "ui/main/desktop_app_shortcuts.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovane"));
    QApplication::setOrganizationName(QStringLiteral("Dovane"));
    QPointer<MainWindow> window = new MainWindow();
    new DesktopAppShortcuts(window);
    window->configure(MainWindow::currentDisplays(), MainWindow::primaryArea());
    window->show();
    const int rc = app.exec();
    delete window.data();
    return rc;
}
