#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QPainter;

// One report of a tab's scrolling content.
struct HomeV2ScrollNotification {
    Qt::Orientation axis = Qt::Vertical;
    double offset = 0;
    // Set only on the report that the user's scroll direction changed:
    // +1 towards the end of the list, -1 towards its start.
    int directionChange = 0;
};

// Paints the fade under the app bar at `progress` (0 invisible, 1 full):
// the card colour from nearly opaque at the top to clear at the bottom.
void paintHomeTopGradient(QPainter &p, const QRectF &box, double progress, const QColor &base);

// A tab's scrolling content with the fade that grows under the app bar as
// the content scrolls beneath it. The fade lets every touch through.
class HomeV2ScrollGradientOverlay : public QWidget {
    Q_OBJECT
public:
    using Listener = std::function<void(const HomeV2ScrollNotification &)>;
    // The fade's height: the app bar and 32 below it. On a phone the fade
    // starts under the status bar and the app bar's glass blurs the rest; a
    // desktop window has neither, so the fade itself covers the whole bar
    // and the rows no longer show through its buttons.
    static constexpr int kGradientHeight = 56 + 32;

    HomeV2ScrollGradientOverlay(QWidget *child, QAbstractScrollArea *scroller, bool showGradient,
        Listener listener = {}, QWidget *parent = nullptr);

    double progress() const { return _progress; }
    QWidget *gradient() const { return _gradient; }
    QWidget *child() const { return _child; }

    // What a scroll report does (the scroller's bars call it).
    void onScroll(const HomeV2ScrollNotification &n);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QPointer<QWidget> _child;
    QWidget *_gradient = nullptr;
    bool _showGradient;
    Listener _listener;
    double _progress = 0;
    int _lastValue[2] = { 0, 0 };
    int _direction[2] = { 0, 0 };
};
