#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Runs a test in a given local time zone (POSIX TZ text, so no zone database
// is needed) and puts the previous one back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *tz)
        : _had(qEnvironmentVariableIsSet("TZ"))
        , _old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (_had)
            qputenv("TZ", _old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool _had;
    QByteArray _old;
};

// Central Europe: summer time from the last Sunday of March 02:00 to the last
// Sunday of October 03:00 (2024: 31 March and 27 October).
inline constexpr const char *kBerlinTz = "CET-1CEST,M3.5.0,M10.5.0/3";
// New Zealand: summer time over the turn of the year.
inline constexpr const char *kAucklandTz = "NZST-12NZDT,M9.5.0,M4.1.0/3";
