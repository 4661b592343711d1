#pragma once

#include "core/eventbus/event_bus.h"

#include <utility>
#include <vector>

// Event name to handler, registered in this order.
using EventMap = std::vector<std::pair<QString, EventHandler>>;

// Mixin of pages that listen to the event bus. A page overrides initEventBus
// and calls initState when it starts; the handlers it registered (exactly
// those objects, not other registrations of the same name) are removed in
// dispose, which the destructor runs. A page whose handlers touch its own
// members should call dispose first thing in its destructor, so no event
// reaches a half-destroyed page.
class BaseState {
public:
    explicit BaseState(EventBus &bus = eventBus())
        : _bus(bus)
    {
    }
    virtual ~BaseState() { dispose(); }
    BaseState(const BaseState &) = delete;
    BaseState &operator=(const BaseState &) = delete;

    void initState();
    void dispose();

protected:
    // The events of the page; none by default.
    virtual EventMap initEventBus() { return {}; }

private:
    EventBus &_bus;
    std::vector<std::pair<QString, EventListener>> _eventMap;
};
