#include "core/auto/serial_gate.h"

#include <QCoreApplication>
#include <QMetaObject>

bool SerialGate::Entry::await_ready()
{
    if (gate._busy)
        return false;
    gate._busy = true;
    return true;
}

void SerialGate::leave()
{
    if (_waiting.empty()) {
        _busy = false;
        return;
    }
    // The gate stays taken: it passes straight to the next in line.
    const std::coroutine_handle<> next = _waiting.front();
    _waiting.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
