#pragma once

#include "responsive/responsive.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// Shows one of its children by the width of the window it sits in (never
// by its own pane) and switches as the window is resized.
class WindowWidthChooser : public QWidget {
public:
    explicit WindowWidthChooser(QWidget *parent = nullptr);
    QWidget *current() const { return _current; }

protected:
    // The child for a window of that size.
    virtual QWidget *childFor(QSizeF window) const = 0;
    void addChoice(QWidget *child);
    // Chooses again; called on show and on every resize of the window.
    void choose();

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void watchWindow();

    QVBoxLayout *_box;
    QList<QWidget *> _choices;
    QWidget *_current = nullptr;
    QPointer<QWidget> _watched;
};

// The wide child on tablet and desktop widths, else the narrow one.
class ResponsiveSimple : public WindowWidthChooser {
public:
    ResponsiveSimple(QWidget *narrow, QWidget *wide, QWidget *parent = nullptr);

protected:
    QWidget *childFor(QSizeF window) const override;

private:
    QWidget *_narrow, *_wide;
};

// The empty space after the last row of a long list: 12 high on narrow
// windows, on wide ones 150 when `large`, else 64.
class ResponsiveListFooter : public ResponsiveSimple {
public:
    explicit ResponsiveListFooter(bool large = false, QWidget *parent = nullptr);
};
