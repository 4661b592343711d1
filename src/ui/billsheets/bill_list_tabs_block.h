#pragma once

#include <QWidget>

// The block under a sheet title that holds its tabs: rounded at the top on
// the list colour, 10 in from the sides, joining the list card below.
class BillListTabsBlock : public QWidget {
public:
    explicit BillListTabsBlock(QWidget *tabs, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
