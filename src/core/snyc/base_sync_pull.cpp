#include "core/snyc/base_sync_pull.h"

#include "utils/logger/logger.h"

#include <QDebug>

void BaseSyncPull::stop()
{
    if (_running)
        qCDebug(lcDovane).noquote() << "=======Puller 终止同步[" + className() + "]";
    _running = false;
    ++_run;
}
