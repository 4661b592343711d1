#pragma once

#include "core/period/year_window.h"
#include "utils/pair.h"

#include <QWidget>

#include <functional>

class MonthSwitchArrowButton;
class QLabel;

// A window of five years between a left and a right arrow; each arrow moves
// the window and reports its first and last year. Keys: Left or Page Up and
// Right or Page Down act as the arrows.
class RangeYearSwitchWidget : public QWidget {
public:
    // A bound of 0 or less means none.
    RangeYearSwitchWidget(
        std::function<void(Pair<int, int>)> onChange, int minYear, int maxYear, QWidget *parent = nullptr);

    const YearWindow &window() const { return _window; }
    QString title() const;
    MonthSwitchArrowButton *leftButton() const { return _left; }
    MonthSwitchArrowButton *rightButton() const { return _right; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void goLeft();
    void goRight();
    void onCallback();

    std::function<void(Pair<int, int>)> _onChange;
    YearWindow _window;
    MonthSwitchArrowButton *_left = nullptr;
    MonthSwitchArrowButton *_right = nullptr;
    QLabel *_title = nullptr;
};
