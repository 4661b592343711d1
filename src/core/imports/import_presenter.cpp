/*
 * Runs one bill import from end to end and offers the reads its page needs. `start` asks for an
 * upload token, puts the file into object storage through `uploadFile`, then submits the stored
 * key for parsing and turns each way of ending into an ImportOutcome. Each step needs the result
 * of the one before, and after every wait it checks that the presenter still exists. Server calls
 * go through `serverResult`, database reads through `tableResult`.
 */
#include "core/imports/import_presenter.h"

#include "common/deploy/deploy_settings.h"
#include "core/config/api_configs.h"
#include "core/functions.h"
#include "core/network/api/common_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api_request_helper.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/book_dao.h"
#include "services/qiniu/qiniu_service.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {
// Built outside the coroutine: GCC 12 destroys brace-initialised temporaries
// inside one twice.
AbsRequest::ErrorCallback subCodeHandler(std::shared_ptr<std::pair<int, QString>> seen)
{
    QList<ErrorCodeHandler> handlers;
    // Both handlers write to the same pair, code first and message second. The shared pointer
    // keeps it alive for as long as a callback may run.
    for (const int code : { ImportPresenter::kRepeatCode, ImportPresenter::kRejectCode })
        handlers.append(ErrorCodeHandler { code, [seen, code](const QString &m) { *seen = { code, m }; } });
    return buildOnRequestErrorMultiple(std::move(handlers));
}
} // namespace

qint64 ImportPresenter::maxFileSize()
{
    return ApiConfigs::getMaxImportFileSize();
}

std::optional<int> ImportPresenter::bindAccountSubtype(std::optional<qint64> platformId)
{
    // An empty optional equals no number, so it falls through to none as well.
    if (platformId == 66)
        return 13;
    if (platformId == 102)
        return 14;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ImportPresenter::uploadFile(QString path, QString token)
{
    // Without a key nothing is sent, and the caller sees the same none as for a failed upload.
    const std::optional<QString> key = getUploadFileKey(UploadFileType::importFile);
    if (!key)
        co_return std::nullopt;
    // The client outlives each upload: its replies finish after the put returns.
    static std::unique_ptr<Storage> storage;
    static QString storageHost;
    const QString host = DeploySettings::value(QStringLiteral("qiniu_upload_host"));
    // The client is kept between uploads and replaced when the configured host has changed since
    // it was built.
    if (!storage || storageHost != host) {
        storage = QiniuService::createStorage();
        storageHost = host;
    }
    // The controller goes with the event loop, after whatever the put left queued.
    auto *controller = new PutController();
    const PutOptions options = QiniuService::createPutOptions(controller, *key);
    std::optional<QString> stored;
    try {
        const PutResponse reply = co_await storage->putFile(path, token, options);
        // A reply without a key means the file lies under the key that was asked for.
        stored = reply.key.isEmpty() ? *key : reply.key;
    } catch (const std::exception &e) {
        // The exception ends here: `stored` stays empty, which `start` reports as UploadFailed.
        qWarning().noquote() << "import upload failed:" << e.what();
    }
    // Reached after success and after a caught failure alike, so the controller is released on
    // both paths.
    controller->deleteLater();
    co_return stored;
}

QCoro::Task<ImportOutcome> ImportPresenter::start(ImportChoice choice, std::function<void()> onUploaded)
{
    // The presenter can be deleted while this coroutine is suspended; `self` then turns null, and
    // `this` must not be used.
    QPointer<ImportPresenter> self = this;
    // Read once, so the token and the submission belong to the same user even if the session
    // changes in between.
    const QString uid = SessionContext::instance().loginUserId();
    // Calls are named, never temporaries inside a co_await: GCC 12 destroys those twice.
    auto askToken = [uid] { return CommonAPI().getUploadToken(uid, UploadFileType::importFile); };
    auto token = co_await serverResult(askToken);
    // Cancellation is tested before the missing value, or a closed page would be reported as a
    // refused token.
    if (!self || token.cancelled())
        co_return ImportOutcome { ImportOutcome::Kind::Cancelled };
    if (!token || token.value().isEmpty())
        co_return ImportOutcome { ImportOutcome::Kind::TokenRefused };

    const std::optional<QString> key = co_await uploadFile(choice.path, token.value());
    // `uploadFile` is static and knows nothing of the presenter, so this check is what stops
    // `onUploaded` from calling into a page that has gone.
    if (!self)
        co_return ImportOutcome { ImportOutcome::Kind::Cancelled };
    if (!key)
        co_return ImportOutcome { ImportOutcome::Kind::UploadFailed };
    if (onUploaded)
        onUploaded();

    // The two sub-codes the page answers itself; the request layer says nothing for them.
    auto subCode = std::make_shared<std::pair<int, QString>>(0, QString());
    AbsRequest::ErrorCallback onError = subCodeHandler(subCode);
    const QString fileName = QFileInfo(choice.path).fileName();
    // A named call, not a temporary inside the co_await (GCC 12 destroys those twice).
    const QString storedKey = *key;
    // Captures copies, so the call does not depend on the presenter's lifetime.
    auto submit = [uid, choice, storedKey, fileName, onError] {
        return ImportAPI().submit(
            uid, choice.bookId, storedKey, fileName, choice.platformId, choice.assetId, onError);
    };
    auto parsed = co_await serverResult(submit);
    if (!self || parsed.cancelled())
        co_return ImportOutcome { ImportOutcome::Kind::Cancelled };
    if (parsed) {
        ImportOutcome done { ImportOutcome::Kind::Parsed };
        // An answer with id -1, no count and no bills carries nothing to preview: the outcome is
        // still Parsed, but `pack` stays empty.
        if (parsed.value().id != -1 || parsed.value().count > 0 || !parsed.value().billList.isEmpty())
            done.pack = parsed.value();
        co_return done;
    }
    if (subCode->first == kRepeatCode)
        co_return ImportOutcome { ImportOutcome::Kind::Repeated };
    // Here the server's own text travels along, for the page to show.
    if (subCode->first == kRejectCode)
        co_return ImportOutcome { ImportOutcome::Kind::Rejected, std::nullopt, subCode->second };
    co_return ImportOutcome { ImportOutcome::Kind::Refused };
}

QCoro::Task<Result<QList<ImportPlatform>>> ImportPresenter::platforms()
{
    const QString uid = SessionContext::instance().loginUserId();
    auto call = [uid] { return ImportAPI().platforms(uid); };
    co_return co_await serverResult(call);
}

QCoro::Task<Result<QList<ImportPack>>> ImportPresenter::packs()
{
    const QString uid = SessionContext::instance().loginUserId();
    auto call = [uid] { return ImportAPI().packs(uid); };
    co_return co_await serverResult(call);
}

QCoro::Task<Result<int>> ImportPresenter::bookCount()
{
    const QString uid = SessionContext::instance().loginUserId();
    // The database call is a named local that is moved into the wait, in the same style as the
    // server calls above.
    auto count = BookDao().totalCount(uid, -1);
    co_return co_await tableResult(std::move(count));
}

QCoro::Task<Result<std::vector<Asset>>> ImportPresenter::bindAccounts(int subtype)
{
    const QString uid = SessionContext::instance().loginUserId();
    auto accounts = AssetDao().listBySType(uid, subtype);
    co_return co_await tableResult(std::move(accounts));
}
