#pragma once

#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QString>

// Signed out, the local default book (-1) starts with the shipped catalogue,
// named in the interface language of the moment it is written.
class DefaultCategorySeed {
public:
    // Writes the catalogue for `userId`'s book -1 when it has no category
    // yet, all of it in one transaction; true when it wrote it. A table
    // failure (or an unreadable catalogue) writes nothing.
    static QCoro::Task<Result<bool>> ensure(QString userId, QString localeTag);
};
