#include "core/snyc/sync_state.h"

void SyncStateHolder::set(SyncState state)
{
    _value = state;
    emit changed(state);
}

SyncStateHolder &syncStateProvider()
{
    static SyncStateHolder holder;
    return holder;
}
