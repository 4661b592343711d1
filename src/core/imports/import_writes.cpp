#include "core/imports/import_writes.h"

#include "core/async/fire_and_forget.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/import_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/write/write_service.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "utils/logger/logger.h"

namespace {
// Forced: the user waits for these bills, and a sync a moment before (the
// one the app started with, say) would otherwise hold them back.
QCoro::Task<> syncImported()
{
    co_await DataSyncerV2::instance().startSyncAfterCurrent(true);
}

// The reply's ids are the server's word: none of them may write over another
// local user's category.
QCoro::Task<> storeCategories(QString uid, ImportResult r)
{
    std::vector<Category> cates(r.cates.begin(), r.cates.end());
    auto save = CategoryDao().saveAllOfUser(uid, std::move(cates));
    if (const int skipped = co_await std::move(save))
        logw(QStringLiteral("import result: categories of others left out: ") + QString::number(skipped));
}
} // namespace

QCoro::Task<Result<ImportResult>> ImportWrites::confirm(qint64 packId, bool keep)
{
    const QString uid = SessionContext::instance().loginUserId();
    auto write = WriteService::submit(
        "import result", [=] { return ImportAPI().confirmResult(uid, packId, keep); },
        [uid](ImportResult r) { return storeCategories(uid, std::move(r)); },
        [keep](const ImportResult &, std::monostate) {
            if (!keep)
                return;
            eventBus().sendEvent(QStringLiteral("asset.refresh_force"));
            fireAndForget(syncImported(), "sync after import");
        });
    co_return co_await std::move(write);
}

QCoro::Task<Done> ImportWrites::deletePack(qint64 packId)
{
    const QString uid = SessionContext::instance().loginUserId();
    auto write = WriteService::submit(
        "import pack", [=] { return ImportAPI().deletePack(uid, packId); },
        [=](EmptyValue) { return BillDao().deleteImportList(uid, packId); },
        [](const EmptyValue &, std::monostate) {
            eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
        });
    auto done = co_await std::move(write);
    if (!done)
        co_return done.failure();
    co_return Done(std::monostate {});
}
