#include "core/imports/import_presenter.h"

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

qint64 ImportPresenter::maxFileSize()
{
    return ApiConfigs::getMaxImportFileSize();
}

std::optional<int> ImportPresenter::bindAccountSubtype(std::optional<qint64> platformId)
{
    if (platformId == 66)
        return 13;
    if (platformId == 102)
        return 14;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> ImportPresenter::uploadFile(QString path, QString token)
{
    const std::optional<QString> key = getUploadFileKey(UploadFileType::importFile);
    if (!key)
        co_return std::nullopt;
    PutController controller;
    std::unique_ptr<Storage> storage = QiniuService::createStorage();
    try {
        const PutResponse reply
            = co_await storage->putFile(path, token, QiniuService::createPutOptions(&controller, *key));
        co_return reply.key.isEmpty() ? *key : reply.key;
    } catch (const std::exception &e) {
        qWarning().noquote() << "import upload failed:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<ImportOutcome> ImportPresenter::start(ImportChoice choice, std::function<void()> onUploaded)
{
    QPointer<ImportPresenter> self = this;
    const QString uid = SessionContext::instance().loginUserId();
    auto token
        = co_await serverResult([=] { return CommonAPI().getUploadToken(uid, UploadFileType::importFile); });
    if (!self || token.cancelled())
        co_return ImportOutcome { ImportOutcome::Kind::Cancelled };
    if (!token || token.value().isEmpty())
        co_return ImportOutcome { ImportOutcome::Kind::TokenRefused };

    const std::optional<QString> key = co_await uploadFile(choice.path, token.value());
    if (!self)
        co_return ImportOutcome { ImportOutcome::Kind::Cancelled };
    if (!key)
        co_return ImportOutcome { ImportOutcome::Kind::UploadFailed };
    if (onUploaded)
        onUploaded();

    // The two sub-codes the page answers itself; the request layer says nothing for them.
    auto subCode = std::make_shared<std::pair<int, QString>>(0, QString());
    AbsRequest::ErrorCallback onError = buildOnRequestErrorMultiple({
        ErrorCodeHandler { kRepeatCode,
            [subCode](const QString &m) {
                *subCode = { kRepeatCode, m };
            } },
        ErrorCodeHandler { kRejectCode,
            [subCode](const QString &m) {
                *subCode = { kRejectCode, m };
            } },
    });
    const QString fileName = QFileInfo(choice.path).fileName();
    auto parsed = co_await serverResult([=] {
        return ImportAPI().submit(
            uid, choice.bookId, *key, fileName, choice.platformId, choice.assetId, onError);
    });
    if (!self || parsed.cancelled())
        co_return ImportOutcome { ImportOutcome::Kind::Cancelled };
    if (parsed) {
        ImportOutcome done { ImportOutcome::Kind::Parsed };
        if (parsed.value().id != -1 || parsed.value().count > 0 || !parsed.value().billList.isEmpty())
            done.pack = parsed.value();
        co_return done;
    }
    if (subCode->first == kRepeatCode)
        co_return ImportOutcome { ImportOutcome::Kind::Repeated };
    if (subCode->first == kRejectCode)
        co_return ImportOutcome { ImportOutcome::Kind::Rejected, std::nullopt, subCode->second };
    co_return ImportOutcome { ImportOutcome::Kind::Refused };
}

QCoro::Task<Result<QList<ImportPlatform>>> ImportPresenter::platforms()
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await serverResult([=] { return ImportAPI().platforms(uid); });
}

QCoro::Task<Result<QList<ImportPack>>> ImportPresenter::packs()
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await serverResult([=] { return ImportAPI().packs(uid); });
}

QCoro::Task<Result<int>> ImportPresenter::bookCount()
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await tableResult(BookDao().totalCount(uid, -1));
}

QCoro::Task<Result<std::vector<Asset>>> ImportPresenter::bindAccounts(int subtype)
{
    const QString uid = SessionContext::instance().loginUserId();
    co_return co_await tableResult(AssetDao().listBySType(uid, subtype));
}
