#pragma once

#include <QElapsedTimer>
#include <QWidget>

// A small counter of the window's repaints per second, for development.
class FpsOverlay : public QWidget {
    Q_OBJECT
public:
    explicit FpsOverlay(QWidget *watchedWindow, QWidget *parent = nullptr);
    int lastFps() const { return _fps; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    QElapsedTimer _clock;
    int _frames = 0;
    int _fps = 0;
};
