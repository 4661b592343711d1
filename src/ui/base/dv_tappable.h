#pragma once

#include <QAbstractButton>

#include <functional>

// The one base of every tappable control of the kit. Press and release,
// Space, Enter and Return, focus, the disabled state and the accessible role
// (a button, or a check box when checkable) come from QAbstractButton; a
// control adds its painting and what a tap does.
//
// A checkable control keeps no value of its own: the caller sets `checked`
// and hears of a tap through `tapped`, then sets the new value itself.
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

signals:
    void tapped();

protected:
    // A plain tappable row or card paints nothing itself; controls override.
    void paintEvent(QPaintEvent *) override { }
    void keyPressEvent(QKeyEvent *e) override;
    // Controlled: a tap reports, the caller decides the new value.
    void nextCheckState() override { }

private:
    std::function<void()> _onTap;
};
