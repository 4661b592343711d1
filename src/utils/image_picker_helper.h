#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class ImagePickerHelper {
public:
    // A picked image on this desktop is the user's own file: it is never
    // deleted, the call only leaves a warning in the developer log.
    static QCoro::Task<> deletePickedTempFile(std::optional<QString> path);
};
