/*
 * Answers questions about the machine's time zone, the language and the region from Qt's own date
 * and locale data.
 */
#include "utils/device_utils.h"

#include "common/time/clock.h"

#include <QDateTime>

int DeviceUtils::getTimeZoneOffsetInSec(int year, int month)
{
    QDateTime at;
    // A month without a year falls through to the present moment.
    if (year >= 1 && month >= 1)
        at = QDateTime(QDate(year, month, 1), QTime(0, 0));
    else if (year >= 1)
        at = QDateTime(QDate(year, 1, 1), QTime(0, 0));
    else
        at = QDateTime::fromMSecsSinceEpoch(nowMs());
    // The offset belongs to that date, so a zone with daylight saving can give 3600 for January
    // and 7200 for July.
    return at.offsetFromUtc();
}

bool DeviceUtils::languageIsChinese(const QLocale &appLocale)
{
    // QLocale already maps deprecated language codes to current ones.
    return appLocale.language() == QLocale::Chinese;
}

bool DeviceUtils::locationIsChineseMainland(const QLocale &platformLocale)
{
    return platformLocale.territory() == QLocale::China;
}

QCoro::Task<bool> DeviceUtils::requestSaveImagePermission()
{
    co_return true;
}
