#pragma once

#include <QDateTime>

// Local calendar values built the way the bookkeeping rules assume: fields
// out of range roll over into the next unit (31 April is 1 May, month 13 is
// January of the next year, day 0 is the last day of the month before),
// where QDate would reject them.
QDate normalizedDate(int year, int month, int day);
QDateTime localDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Unix seconds of that local date-time.
qint64 localSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Local date-time of Unix seconds, and back.
QDateTime fromSeconds(qint64 seconds);
qint64 toSeconds(const QDateTime &dateTime);
