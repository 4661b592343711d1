#include "ui/main/main_window.h"

#include <QLabel>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QStringLiteral("Dovane"));
    setMinimumSize(400, 500);
    resize(1200, 700);
    auto *root = new QLabel(QStringLiteral("Dovane"), this);
    root->setObjectName(QStringLiteral("home_root"));
    root->setAlignment(Qt::AlignCenter);
    setCentralWidget(root);
}
