/*
 * Creates the storage client with its upload host from the deployment settings, and the shared
 * upload options.
 */
#include "services/qiniu/qiniu_service.h"

#include "common/deploy/deploy_settings.h"

std::unique_ptr<Storage> QiniuService::createStorage()
{
    StorageConfig config;
    config.uploadHost = DeploySettings::value(QStringLiteral("qiniu_upload_host"));
    return std::make_unique<Storage>(config);
}

PutOptions QiniuService::createPutOptions(PutController *controller, const QString &key)
{
    PutOptions o;
    o.key = key;
    o.forceBySingle = false;
    // Counted in units of 1024 * 1024 bytes: files up to 4 MiB go up whole, larger ones in parts.
    o.partSize = 4;
    o.maxPartsRequestNumber = 5;
    o.controller = controller;
    return o;
}
