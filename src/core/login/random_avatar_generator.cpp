/*
 * Builds avatar addresses and uploads cropped pictures to Qiniu storage. An upload needs a token
 * and a key first; the key under which the picture was stored then yields the public address, and
 * the local file is cached under that address. Failures up to the upload answer none, while a
 * failed cache entry is only logged.
 */
#include "core/login/random_avatar_generator.h"

#include "account/account_manager.h"
#include "bean/book.h"
#include "core/config/api_configs.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/network/api/common_api.h"
#include "core/upload/local_file_cache_manager.h"
#include "services/qiniu/qiniu_service.h"
#include "utils/logger/logger.h"

#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>

QString RandomAvatarGenerator::randomImageKey(int number)
{
    return ServerHostConfig::getResUrl(
        QStringLiteral("avatar/randv1_") + QString::number(number) + QStringLiteral(".png"));
}

QString RandomAvatarGenerator::getRandomImageKey()
{
    // bounded() gives 0 to 747, so adding 1 gives picture numbers 1 to 748.
    return randomImageKey(1 + int(QRandomGenerator::global()->bounded(kCount)));
}

QString RandomAvatarGenerator::assembleUploadUserAvatar(const QString &key)
{
    return ApiConfigs::getPublicImageHost() + key + QStringLiteral("!dovanewebp");
}

QCoro::Task<std::optional<QString>> RandomAvatarGenerator::uploadAvatar(QString croppedFile, bool asBookCover)
{
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult<QString> token = co_await CommonAPI().getUploadToken(uid, UploadFileType::userAvatar);
    if (!token.isSuccess() || !token.data || token.data->isEmpty())
        co_return std::nullopt;
    const std::optional<QString> key = getUploadFileKey(UploadFileType::userAvatar);
    if (!key)
        co_return std::nullopt;
    QString stored;
    QString error;
    auto *controller = new PutController;
    // The controller is also the context object, so the connection ends when it is deleted.
    QObject::connect(controller, &PutController::progress, controller,
        [](qint64 sent, qint64 total) { qCDebug(lcDovane) << "avatar upload" << sent << "/" << total; });
    try {
        std::unique_ptr<Storage> storage = QiniuService::createStorage();
        const PutOptions options = QiniuService::createPutOptions(controller, *key);
        const PutResponse r = co_await storage->putFile(croppedFile, *token.data, options);
        // The key reported by the storage wins over the one asked for. After an exception the
        // string stays empty, which the check below reads as failure.
        stored = r.key.isEmpty() ? *key : r.key;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Reached after success and after a caught exception alike, so the controller is released
    // either way.
    controller->deleteLater();
    if (stored.isEmpty()) {
        qCDebug(lcDovane) << "发生错误: " << error;
        co_return std::nullopt;
    }
    const QString address = asBookCover ? Book::buildCoverImageUrl(stored) : assembleUploadUserAvatar(stored);
    try {
        LocalFileCacheManager::cacheImage(croppedFile, address);
    } catch (const std::exception &e) {
        // The picture is already uploaded by now, so its address is still returned.
        qWarning("caching the new avatar: %s", e.what());
    }
    co_return address;
}
