#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

// A handler takes the payload (an invalid QVariant when none was sent).
using EventHandler = std::function<void(const QVariant &)>;
// A registered handler object: removal finds it by identity, so keep the
// pointer that addListener returned (or passed in) to remove it again.
using EventListener = std::shared_ptr<const EventHandler>;

// The process-wide broadcaster of named events. Delivery is synchronous, in
// registration order, on the caller's thread; a handler may send further
// events, which are delivered completely before the outer delivery goes on.
class EventBus {
public:
    EventBus();
    ~EventBus();
    EventBus(const EventBus &) = delete;
    EventBus &operator=(const EventBus &) = delete;

    static EventBus &instance();

    // A null or empty handler is ignored. The same object registered twice runs twice.
    void addListener(const QString &name, EventListener handler);
    // Wraps a plain function into a new handler object and returns it (null when empty).
    EventListener addListener(const QString &name, EventHandler handler);

    // With a callback: drops the first registration of that object. Without:
    // forgets the name altogether, so sendEvent answers false until it is
    // registered again.
    void removeListener(const QString &name, const EventListener &callback = nullptr);

    // True when the name has a handler list, even an empty one.
    bool sendEvent(const QString &name, const QVariant &payload = QVariant());
    bool sendEventWithData(const QString &name, const QVariant &data) { return sendEvent(name, data); }
    // Delivers 200 ms after the last call for the same name, with that call's
    // payload. A `key` splits a name into separate debounces: calls with
    // different keys (one per account, say) are each delivered, so a burst
    // about two things never drops the first one.
    void sendEventDebounced(
        const QString &name, const QVariant &args = QVariant(), const QString &key = QString());

    static constexpr int debounceMs = 200;

    // Forgets every debounced send not yet delivered (tests: nothing one
    // test sent reaches the next). Never from inside a delivery.
    void dropPendingForTest();

private:
    struct Pending {
        std::unique_ptr<QTimer> timer;
        QVariant payload;
    };

    std::map<QString, std::vector<EventListener>> _listeners;
    std::map<std::pair<QString, QString>, Pending> _debounce;
};

inline EventBus &eventBus()
{
    return EventBus::instance();
}
