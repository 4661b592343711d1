#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A drawer that slides in from the end edge of a page, over a scrim. It is
// part of the page, not a route of its own: a tap on the scrim, Esc or
// close() takes it away again.
class EndDrawerFrame : public QWidget {
public:
    // Puts `drawer` (which the frame takes) over `page` and shows it.
    static EndDrawerFrame *open(QWidget *page, QWidget *drawer);
    // The frame that holds `w`, if any.
    static EndDrawerFrame *of(const QWidget *w);

    QWidget *drawer() const { return _drawer; }
    // Slides out, then deletes itself.
    void close();
    std::function<void()> onClosed;

    static constexpr int kMaxWidth = 304;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EndDrawerFrame(QWidget *page, QWidget *drawer);
    QRect panelRect() const;
    void setProgress(double p);

    QPointer<QWidget> _drawer;
    double _progress = 0;
    bool _closing = false;
};
