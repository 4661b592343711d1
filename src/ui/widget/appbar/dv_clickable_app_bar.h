#pragma once

#include "ui/base/dv_tappable.h"

#include <functional>

class DVAppBar;

// A bar that reacts to taps: a tap anywhere on it that no button of the bar
// takes runs `onTap`.
class DVClickableAppBar : public DVTappable {
public:
    DVClickableAppBar(std::function<void()> onTap, QWidget *appBar, QWidget *parent = nullptr);

    QWidget *appBar() const { return _appBar; }
    // The wrapped bar's own height (56 for a standard bar), so a taller bar is not cut.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *_appBar;
};

// The same around a DVAppBar.
class ClickableAppBar : public DVClickableAppBar {
public:
    ClickableAppBar(std::function<void()> onTap, DVAppBar *appBar, QWidget *parent = nullptr);
};
