#pragma once

#include <QDateTime>
#include <QString>

// Fixed facts of the application.
class Configs {
public:
    // Records the process start time once.
    static void init();
    static qint64 startTimeMs();
    static bool isHugeImageKey(const QString &imageKey) { return imageKey.endsWith(QLatin1String("_hg")); }
    // The earliest date the date pickers offer: 1 January 1990, local midnight.
    static QDateTime minChooseDate();

    static void resetForTest();
};
