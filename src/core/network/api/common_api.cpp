/*
 * Requests an upload token for one kind of file, sending the kind as a number.
 */
#include "core/network/api/common_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QString>> CommonAPI::getUploadToken(QString uid, UploadFileType kind) const
{
    CommonRequest r(QStringLiteral("common"), QStringLiteral("uploadtoken"));
    r.userId(uid).param(QStringLiteral("dt"), uploadKindNumber(kind));
    return r.post(StringValueParser());
}

int CommonAPI::uploadKindNumber(UploadFileType kind)
{
    switch (kind) {
    case UploadFileType::billImage:
        return 1;
    case UploadFileType::userAvatar:
        return 2;
    case UploadFileType::importFile:
        return 3;
    }
    // A value outside the cases above counts as a bill image, so there is a number to send.
    return 1;
}
