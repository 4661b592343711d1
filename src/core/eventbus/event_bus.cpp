#include "core/eventbus/event_bus.h"

#include <QTimer>

#include <algorithm>

EventBus::EventBus() = default;
EventBus::~EventBus() = default;

EventBus &EventBus::instance()
{
    static EventBus bus;
    return bus;
}

void EventBus::addListener(const QString &name, EventListener handler)
{
    if (!handler || !*handler)
        return;
    _listeners[name].push_back(std::move(handler));
}

EventListener EventBus::addListener(const QString &name, EventHandler handler)
{
    if (!handler)
        return nullptr;
    auto listener = std::make_shared<const EventHandler>(std::move(handler));
    addListener(name, listener);
    return listener;
}

void EventBus::removeListener(const QString &name, const EventListener &callback)
{
    const auto it = _listeners.find(name);
    if (it == _listeners.end())
        return;
    if (!callback) {
        _listeners.erase(it);
        return;
    }
    auto &list = it->second;
    const auto found = std::find(list.begin(), list.end(), callback);
    if (found != list.end())
        list.erase(found);
}

bool EventBus::sendEvent(const QString &name, const QVariant &payload)
{
    const auto it = _listeners.find(name);
    if (it == _listeners.end())
        return false;
    // Deliver over a snapshot: handlers may add or remove listeners (their own
    // included) while this runs, and the list must not change under the walk.
    // Handlers added now wait for the next event; removed ones still get this one.
    const std::vector<EventListener> snapshot = it->second;
    for (const auto &handler : snapshot)
        (*handler)(payload);
    return true;
}

void EventBus::sendEventDebounced(const QString &name, const QVariant &args, const QString &key)
{
    const std::pair<QString, QString> slot { name, key };
    Pending &pending = _debounce[slot];
    pending.payload = args;
    if (!pending.timer) {
        pending.timer = std::make_unique<QTimer>();
        pending.timer->setSingleShot(true);
        pending.timer->setInterval(debounceMs);
        QObject::connect(pending.timer.get(), &QTimer::timeout, pending.timer.get(), [this, slot] {
            const auto it = _debounce.find(slot);
            if (it == _debounce.end())
                return;
            const QVariant payload = std::exchange(it->second.payload, QVariant());
            sendEvent(slot.first, payload);
        });
    }
    // Restarting cancels the pending send and starts the 200 ms anew.
    pending.timer->start();
}

void EventBus::dropPendingForTest()
{
    _debounce.clear();
}
