#pragma once

#include <QWidget>

#include <functional>

class Route;

// A modal spinner on a 100 × 100 card. With `cancelOnTouchOutSide` a tap
// anywhere (the card included) closes it and then calls `onDismiss`.
class LoadingDialog : public QWidget {
public:
    LoadingDialog(bool cancelOnTouchOutSide, std::function<void()> onDismiss = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 100, 100 }; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tapped();
    bool _cancelOnTouchOutSide;
    std::function<void()> _onDismiss;
    bool _dismissed = false;
};
