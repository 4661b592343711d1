#pragma once

#include "ui/theme/theme_palette.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

// The look of a number wheel. Colours are asked of the theme at paint time.
struct NumberWheelStyle {
    int visibleRows = 5;
    int rowHeight = 42;
    int cellWidth = 120;
    bool looping = true;
    Qt::Alignment alignment = Qt::AlignCenter;
    double magnification = 1.0; // of the centred label
    double otherSize = 18;
    int otherWeight = 400;
    ThemeColor otherColor = roleColor(ColorRole::Hint);
    double centreSize = 18;
    int centreWeight = 500;
    ThemeColor centreColor = roleColor(ColorRole::Secondary);
    // While the wheel has focus and a plate is set, the centred label sits on
    // it in `focusedCentreColor`.
    std::optional<ThemeColor> focusPlate;
    ThemeColor focusedCentreColor = roleColor(ColorRole::OnSecondary);
    double plateRadius = 4;
    QMargins plateInset { 1, 2, 1, 2 };
};

// A vertical wheel of the integers from a minimum to a maximum with one
// centred value. It follows drags (when allowed), the mouse wheel, taps on
// the other rows and the arrow and page keys, and reports every change of its
// centred value.
class NumberWheel : public QWidget {
    Q_OBJECT
public:
    NumberWheel(int min, int max, int value, NumberWheelStyle style, QWidget *parent = nullptr);

    int value() const { return _value; }
    int minimum() const { return _min; }
    int maximum() const { return _max; }
    const NumberWheelStyle &style() const { return _style; }
    // A new range keeps the value when it still fits, else the nearest end;
    // the change is reported.
    void setRange(int min, int max);
    // Jumps to `value` without animation (held to the range); reports when
    // the centred value changes.
    void moveTo(int value);
    // Steps `rows` rows, wrapping when looping.
    void step(int rows);

    void setLabelBuilder(std::function<QString(int)> builder);
    QString labelOf(int value) const;
    void setOnChanged(std::function<void(int)> onChanged) { _onChanged = std::move(onChanged); }
    // Offered every key press first (Tab included); true takes the key.
    void setKeyHandler(std::function<bool(QKeyEvent *)> handler) { _keyHandler = std::move(handler); }
    void setMouseDragEnabled(bool enabled) { _mouseDrag = enabled; }
    bool mouseDragEnabled() const { return _mouseDrag; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    int count() const { return _max - _min + 1; }
    int valueAtOffset(int rows) const;
    void setValue(int value);

    int _min;
    int _max;
    int _value;
    NumberWheelStyle _style;
    std::function<QString(int)> _labelBuilder;
    std::function<void(int)> _onChanged;
    std::function<bool(QKeyEvent *)> _keyHandler;
    bool _mouseDrag = false;
    bool _pressed = false;
    bool _dragged = false;
    int _pressY = 0;
    int _pressValue = 0;
    double _dragFraction = 0; // of a row, while a drag is between rows
    int _wheelAccum = 0;
};
