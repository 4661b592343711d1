/*
 * The toast text is fixed; the caller's message goes to the log upload.
 */
#include "core/image/permission_helper.h"

#include "core/functions.h"
#include "generated/l10n/s.h"
#include "utils/crash/crashkit/crash_kit_handler.h"

void onNoImagePermission(const QString &message)
{
    toast(S::image_pick_failed());
    CrashKitHandler::uploadLog(message);
}
