#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>

class DeviceUtils {
public:
    // Offset of local time from UTC in whole seconds: at the first day of
    // the month (year and month >= 1), of the year (only year >= 1), or now.
    static int getTimeZoneOffsetInSec(int year = -1, int month = -1);
    static bool languageIsChinese(const QLocale &appLocale = QLocale());
    static bool locationIsChineseMainland(const QLocale &platformLocale = QLocale::system());
    static bool isSupportRawKeyboard() { return true; }
    static QCoro::Task<bool> requestSaveImagePermission();
};
