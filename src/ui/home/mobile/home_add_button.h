#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

class QTimer;

// The accent circle with a white plus that adds a bill: a tap adds an
// expense, a press held for kLongPressMs (or the context-menu key, the
// "Add income" action) adds an income. Its whole area taps; the circle is
// centred in it.
class HomeAddButton : public DVTappable {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    struct Options {
        QString identifier;
        double diameter = 42;
        double iconSize = 26;
        bool elevated = false; // the floating button's shadow
        std::function<void()> onAdd;
        std::function<void()> onAddLongPress;
    };
    explicit HomeAddButton(Options options, QWidget *parent = nullptr);

    // The income action that assistive technology and the menu key reach.
    void addIncome();

    // How large the circle is drawn (0 to 1), for the floating button's
    // scaling transition when it comes and goes.
    double scale() const { return _scale; }
    void setScale(double scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    Options _o;
    QTimer *_timer;
    bool _longFired = false;
    double _scale = 1;
};
