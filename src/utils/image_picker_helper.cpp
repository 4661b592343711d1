/*
 * Logs the path it is given, or "null" without one, and touches no file.
 */
#include "utils/image_picker_helper.h"

#include "utils/logger/logger.h"

QCoro::Task<> ImagePickerHelper::deletePickedTempFile(std::optional<QString> path)
{
    logw(QStringLiteral("deletePickedTempFile: the picked file is the user's own, kept: ")
        + path.value_or(QStringLiteral("null")));
    co_return;
}
