#include "core/startup/first_frame_gate.h"

FirstFrameGate &FirstFrameGate::instance()
{
    static auto *gate = new FirstFrameGate(); // lives to the end, as its waiters may
    return *gate;
}

void FirstFrameGate::close(int deadlineMs)
{
    _open = false;
    _deadline.setSingleShot(true);
    _deadline.callOnTimeout(this, &FirstFrameGate::open, Qt::UniqueConnection);
    _deadline.start(deadlineMs);
}

void FirstFrameGate::open()
{
    _deadline.stop();
    if (_open)
        return;
    _open = true;
    emit opened();
}

void FirstFrameGate::whenOpen(QObject *context, std::function<void()> f)
{
    if (_open) {
        f();
        return;
    }
    connect(this, &FirstFrameGate::opened, context, std::move(f), Qt::SingleShotConnection);
}
