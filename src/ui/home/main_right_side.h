#pragma once

#include <QWidget>

// The right pane's page of "bills": the desktop home content.
class MainRightSide : public QWidget {
    Q_OBJECT
public:
    explicit MainRightSide(QWidget *parent = nullptr);
    QWidget *content() const { return _content; }

private:
    QWidget *_content;
};
