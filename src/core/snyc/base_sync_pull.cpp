#include "core/snyc/base_sync_pull.h"

#include <QDebug>

void BaseSyncPull::stop()
{
    if (_running)
        qInfo().noquote() << "=======Puller 终止同步[" + className() + "]";
    _running = false;
    ++_run;
}
