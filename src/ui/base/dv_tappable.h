#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

#include <functional>

//
// A checkable control keeps no value of its own: the caller sets `checked`
// and hears of a tap through `tapped`, then sets the new value itself.
class QPainter;

// The keyboard focus ring of the kit: a line of the theme's focus colour
// just inside `box`, and inside it a thin line of the ring's inner colour, so
// the ring shows on any fill (a blue button as well as a white card).
struct FocusRingStyle {
    double width = 2;
    double innerWidth = 1.5;
    double radius = 8;
};
void paintFocusRing(
    QPainter &p, const QRectF &box, const FocusRingStyle &style, const QColor &color, const QColor &inner);

// The one base of every tappable control of the kit. Press and release,
// Space, Enter and Return, focus, the disabled state and the accessible role
// (a button, or a check box when checkable) come from QAbstractButton; a
// control adds its painting and what a tap does. The base paints the focus
// ring over the control while the user is on the keyboard (Tab, a shortcut,
// a page giving the focus after a key), not after a click.
class DVTappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit DVTappable(QWidget *parent = nullptr);

    // The semantics identifier (objectName) that tests and assistive
    // technology find the control by, and its spoken name.
    void setSemantics(const QString &identifier, const QString &label = {});
    void setSemanticsLabel(const QString &label) { setAccessibleName(label); }

    // Runs on every tap (mouse click inside, Space, Enter or Return) of an
    // enabled control.
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    // Whether the focus ring is painted now.
    bool showsFocusRing() const { return hasFocus() && (_focusByKeys || _ringWhenFocused); }
    // The ring shows whenever the control has the focus, also when a program
    // put it there after a click: the button a dialog's Enter answers is
    // always marked, as a desktop dialog marks its default button.
    void setRingWhenFocused(bool on)
    {
        _ringWhenFocused = on;
        update();
    }

signals:
    void tapped();

protected:
    bool event(QEvent *e) override;
    // Where the ring goes: the whole control unless its shape is smaller.
    virtual QRectF focusRingRect() const { return QRectF(rect()); }
    virtual FocusRingStyle focusRingStyle() const { return {}; }

    // A plain tappable row or card paints nothing itself; controls override.
    void paintEvent(QPaintEvent *) override { }
    void keyPressEvent(QKeyEvent *e) override;
    // Controlled: a tap reports, the caller decides the new value.
    void nextCheckState() override { }

private:
    std::function<void()> _onTap;
    bool _focusByKeys = false;
    bool _ringWhenFocused = false;
};
