#pragma once

#include <QDateTime>
#include <QString>

class DateFormatUtils {
public:
    // Relative time of a past moment: "刚刚" under a minute (future included),
    // minutes, hours under four, then the local date and time (2024-03-05 09:05).
    // Chinese in every interface language.
    static QString formatTimeAgo(const QDateTime &time);
};
