#pragma once

#include <QObject>

// The published progress of the synchroniser; every change is a new value.
struct SyncState {
    bool running = false;
    int count = 0; // records changed so far by the data pull of this run

    bool operator==(const SyncState &) const = default;
};

// The shared holder the sync views watch.
class SyncStateHolder : public QObject {
    Q_OBJECT
public:
    SyncState value() const { return _value; }
    void set(SyncState state);

signals:
    void changed(SyncState state);

private:
    SyncState _value;
};

SyncStateHolder &syncStateProvider();
