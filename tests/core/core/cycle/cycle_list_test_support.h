#pragma once

#include "core/eventbus/event_bus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// A cycle list view that keeps every delivery; `Id` is the record's id member.
template<typename View, typename T, auto Id> class RecordingListView : public View {
public:
    void onGetList(std::optional<std::vector<T>> list) override { deliveries.push_back(std::move(list)); }
    std::vector<std::optional<std::vector<T>>> deliveries;
    // Ids of the last list delivered, in order.
    QList<qint64> lastIds() const
    {
        QList<qint64> ids;
        for (auto it = deliveries.rbegin(); it != deliveries.rend(); ++it) {
            if (!*it)
                continue;
            for (const T &record : **it)
                ids << (record.*Id).value_or(-1);
            break;
        }
        return ids;
    }
};

// Appends the named events to `into` in the order they are sent, from
// `start` to `stop`.
class EventRecorder {
public:
    void start(QStringList *into, std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            const QString n = QString::fromLatin1(name);
            _listeners.push_back(
                { n, eventBus().addListener(n, [into, n](const QVariant &) { *into << n; }) });
        }
    }
    void stop()
    {
        for (const auto &[name, l] : _listeners)
            eventBus().removeListener(name, l);
        _listeners.clear();
    }

private:
    std::vector<std::pair<QString, EventListener>> _listeners;
};
