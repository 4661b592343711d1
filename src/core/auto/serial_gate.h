#pragma once

#include <coroutine>
#include <deque>

// Lets coroutines through one at a time, in the order they arrived. The next
// one is resumed from the event loop, never inside the releasing call.
class SerialGate {
public:
    struct Entry {
        SerialGate &gate;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> h) { gate._waiting.push_back(h); }
        void await_resume() const noexcept { }
    };
    Entry enter() { return Entry { *this }; }
    void leave();
    bool busy() const { return _busy; }

private:
    bool _busy = false;
    std::deque<std::coroutine_handle<>> _waiting;
};

// Leaves the gate when the scope ends, whatever way it ends.
class SerialGateHold {
public:
    explicit SerialGateHold(SerialGate &gate)
        : _gate(gate)
    {
    }
    ~SerialGateHold() { _gate.leave(); }
    SerialGateHold(const SerialGateHold &) = delete;
    SerialGateHold &operator=(const SerialGateHold &) = delete;

private:
    SerialGate &_gate;
};
