#pragma once

#include "core/functions.h"
#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// The upload token every file upload needs.
class CommonAPI {
public:
    // The number sent as "dt" for an upload kind: 1 bill image, 2 avatar, 3 import file.
    static int uploadKindNumber(UploadFileType kind);

    QCoro::Task<APIResult<QString>> getUploadToken(QString uid, UploadFileType kind) const;
};
