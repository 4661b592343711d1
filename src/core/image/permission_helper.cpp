#include "core/image/permission_helper.h"

#include "core/functions.h"
#include "utils/crash/crashkit/crash_kit_handler.h"

void onNoImagePermission(const QString &message)
{
    toast(QStringLiteral("图片选择失败"));
    CrashKitHandler::uploadLog(message);
}
