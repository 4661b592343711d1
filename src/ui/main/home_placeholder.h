#pragma once

#include "responsive/responsive.h"

#include <QWidget>

// Stands where the home page goes until the home screens exist: it follows
// the window's layout class so the shell can be seen at every width.
class HomePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit HomePlaceholder(QWidget *parent = nullptr);
    Responsive::Layout layout() const { return _layout; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    Responsive::Layout _layout = Responsive::Layout::Desktop;
};
