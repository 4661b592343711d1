#include "ui/base/base_state.h"

void BaseState::initState()
{
    // A second start must not leave the first registrations behind.
    dispose();
    for (auto &[name, handler] : initEventBus()) {
        EventListener listener = _bus.addListener(name, std::move(handler));
        if (listener)
            _eventMap.emplace_back(name, std::move(listener));
    }
}

void BaseState::dispose()
{
    for (const auto &[name, listener] : _eventMap)
        _bus.removeListener(name, listener);
    _eventMap.clear();
}
