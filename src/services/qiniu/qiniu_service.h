#pragma once

#include "services/qiniu/qiniu_storage.h"

#include <memory>

// The one place that creates the object-storage client and the options of
// an upload, so every upload in the app behaves the same.
class QiniuService {
public:
    static std::unique_ptr<Storage> createStorage();
    static PutOptions createPutOptions(PutController *controller, const QString &key);
};
