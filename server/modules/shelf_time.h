#pragma once

#include "http/operation.h"

#include <QDateTime>

// The server's clock for these modules' stamps.
inline qint64 shelfNowSeconds(const Call &)
{
    return QDateTime::currentSecsSinceEpoch();
}
inline qint64 shelfNowMs(const Call &)
{
    return QDateTime::currentMSecsSinceEpoch();
}
