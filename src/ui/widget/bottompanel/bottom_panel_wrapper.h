#pragma once

#include <QWidget>

// The frame of first-generation bottom panels: top corners rounded 12, a soft
// shadow in the hint colour, the card surface clipped to the shape.
class BottomPanelWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 12;
    static constexpr int kShadow = 16;

    explicit BottomPanelWrapper(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *_child;
};
