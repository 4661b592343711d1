#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Locale-dependent date texts by CLDR skeleton, in the interface locale
// (QLocale(), which the text catalogue sets when it loads): the same date
// reads with the order and separators of the chosen language.
class DateTimeExtension {
public:
    static QString formattedYear(const QDateTime &dateTime, const QLocale &locale = QLocale()); // "y"
    static QString formattedMonth(const QDateTime &dateTime, const QLocale &locale = QLocale()); // "yM"
    static QString formattedMonthShort(const QDateTime &dateTime, const QLocale &locale = QLocale()); // "MMM"
    static QString formattedDate(const QDateTime &dateTime, const QLocale &locale = QLocale()); // "yMd"
    static QString formattedMonthDate(const QDateTime &dateTime, const QLocale &locale = QLocale()); // "Md"

    // The best pattern of a skeleton for a locale, applied to the date-time's wall clock.
    static QString formatSkeleton(const QDateTime &dateTime, const char *skeleton, const QLocale &locale);
};
