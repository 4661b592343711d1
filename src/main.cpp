#include "ui/main/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovane"));
    QApplication::setOrganizationName(QStringLiteral("Dovane"));
    MainWindow window;
    window.show();
    return app.exec();
}
