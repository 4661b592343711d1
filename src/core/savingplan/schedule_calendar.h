#pragma once

#include <QDate>
#include <QtGlobal>

// Local dates of Unix seconds and local midnights of dates, for schedules
// that convert a thousand dates per load. They give what fromSeconds and
// localSeconds (utils/local_date.h) give, from the C library's zone without
// re-reading the zone on every call (the Qt and mktime paths do that where
// no TZ is set: microseconds per date instead of a tenth of one).
namespace ScheduleCalendar {
QDate localDate(qint64 seconds);
// The first local second of the day; a day whose midnight a clock change
// skips starts when the local clock resumes.
qint64 localMidnight(const QDate &date);
} // namespace ScheduleCalendar
