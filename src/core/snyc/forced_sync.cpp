#include "core/snyc/forced_sync.h"

#include "core/async/fire_and_forget.h"
#include "core/snyc/data_syncer_v2.h"
#include "utils/logger/logger.h"

namespace {
QCoro::Task<> forcedSync()
{
    co_await DataSyncerV2::instance().startSync(true);
}
} // namespace

void syncAfterFailedLocalWrite(const QString &what, const QString &error)
{
    loge(what, error);
    fireAndForget(forcedSync(), "sync after a failed local write");
}
