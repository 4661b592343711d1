#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Route;
class QMouseEvent;
class QWidget;

// Dragging a bottom sheet down to dismiss it, as modal sheets do: the panel
// follows the pointer; on release a downward fling or a sheet dragged past
// half its height closes it, anything else springs back. Only sheets that
// may be dismissed by the user can be dragged, and a route that refuses to
// pop springs back. A press inside a scroll area or a text field is left to
// that control.
class SheetDrag : public QObject {
public:
    static constexpr double kMinFlingVelocity = 700; // pixels per second, downwards
    static constexpr double kCloseProgressThreshold = 0.5;
    static constexpr int kSpringBackMs = 200;

    // Whether a drag released at `progress` (1 fully shown) with the
    // pointer moving down at `velocity` closes the sheet.
    static bool closesOnRelease(double progress, double velocity);

    explicit SheetDrag(Route *route);
    ~SheetDrag() override;

    bool dragging() const { return _state == State::Dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Idle, Pending, Dragging, Ignored };
    struct Sample {
        quint64 time;
        double y;
    };

    bool inPanel(QWidget *w) const;
    bool mayDrag() const;
    void onPress(QWidget *target, QMouseEvent *e);
    bool onMove(QMouseEvent *e);
    bool onRelease(QMouseEvent *e);
    void beginDrag(QMouseEvent *e);
    void addSample(quint64 time, double y);
    double velocity(quint64 releaseTime) const;
    void springBack();

    Route *_route;
    State _state = State::Idle;
    QPointer<QWidget> _pressTarget;
    quint64 _pressTime = 0;
    double _pressY = 0;
    double _panelHeight = 1;
    QList<Sample> _samples;
    bool _cancellingPress = false;
};
