/*
 * Holds the process start time in a function-local static where -1 means not recorded, so repeated
 * init calls keep the first time.
 */
#include "core/configs.h"

#include "common/time/clock.h"

namespace {
qint64 &startTime()
{
    static qint64 t = -1;
    return t;
}
} // namespace

void Configs::init()
{
    if (startTime() < 0)
        startTime() = nowMs();
}

qint64 Configs::startTimeMs()
{
    return startTime();
}

QDateTime Configs::minChooseDate()
{
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0));
}

void Configs::resetForTest()
{
    startTime() = -1;
}
