#include "core/write/write_service.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

#include <chrono>

namespace {
int gNotStored = 0;

// A run already going may have pulled before the server took the write:
// wait for it, then pull again.
QCoro::Task<> resync()
{
    using namespace std::chrono_literals;
    for (int i = 0; i < 600 && DataSyncerV2::instance().isRunning(); ++i)
        co_await QCoro::sleepFor(100ms);
    co_await DataSyncerV2::instance().startSync(true);
}
} // namespace

RequestScope &WriteService::scope()
{
    // Never destroyed: a write still under way at exit is simply dropped.
    static RequestScope *scope = new RequestScope();
    return *scope;
}

void WriteService::notStored(const char *what)
{
    ++gNotStored;
    qWarning("服务器已保存, 本地写入失败: %s", what);
    toastError(S::write_saved_not_stored());
    fireAndForget(resync(), "resync after a local write failed");
}

QCoro::Task<Result<bool>> WriteService::storedIfTrue(const char *what, QCoro::Task<bool> write)
{
    auto attempt = tableResult(std::move(write));
    Result<bool> r = co_await std::move(attempt);
    if (r && !r.value())
        r = Failure { Failure::Kind::Table, std::nullopt, QStringLiteral("not written") };
    if (!r)
        notStored(what);
    co_return r;
}

int WriteService::notStoredCount()
{
    return gNotStored;
}
