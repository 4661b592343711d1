#pragma once

#include "ui/base/dv_tappable.h"

#include <QList>
#include <QWidget>

#include <functional>

// A tappable cell of the period pickers. Arrow and page keys are left to
// the picker that holds it, which moves the focus through its cells.
class PickerCell : public DVTappable {
public:
    explicit PickerCell(QWidget *parent = nullptr)
        : DVTappable(parent)
    {
    }
    static bool isNavigationKey(int key);
    // The property that marks the picker whose keyPressEvent moves the
    // focus through its cells.
    static constexpr const char *kPickerKeyOwner = "pickerKeyOwner";

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

// One month cell of the month picker: its text in the accent colour and
// bold when selected, on a transparent rounded surface.
class DVDatePickerItemMonthWidget : public PickerCell {
public:
    DVDatePickerItemMonthWidget(bool selected, QString text, QWidget *parent = nullptr);

    bool selected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    QString text() const { return _text; }
    QSize sizeHint() const override { return { 64, 52 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

// One year cell of the year grids: a soft accent fill when selected, the
// picker button fill otherwise, no fill and no taps when disabled.
class DVDatePickerItemYearWidget : public PickerCell {
public:
    DVDatePickerItemYearWidget(bool selected, bool disabled, QString text, QWidget *parent = nullptr);

    bool selected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    QString text() const { return _text; }
    QSize sizeHint() const override { return { 64, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

class QPainter;
// The press shade and the keyboard focus ring shared by the picker cells.
void paintPickerCellState(QPainter &p, const QRectF &rect, bool pressed, bool focused, double radius = 8);

class QScrollArea;
// Moves the keyboard focus from the focused one of `cells` by `key` (see
// PickerKeys) and keeps the new cell in view; false when it did not move.
bool moveCellFocus(
    const QList<PickerCell *> &cells, int key, int columns, int pageRows, QScrollArea *area = nullptr);
// The index of the focused cell, -1 when none has the focus.
int focusedCell(const QList<PickerCell *> &cells);
// Whether the window running the pickers is a small phone's (375 wide or less).
bool isSmallPickerScreen(const QWidget *context);

// The surface the pickers place their cells on by hand; it lays them out
// again whenever its width changes.
class CellCanvas : public QWidget {
public:
    explicit CellCanvas(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (onResize)
            onResize();
    }
};
