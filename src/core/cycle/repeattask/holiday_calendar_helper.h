#pragma once

#include "common/json/json.h"
#include "common/rules/repeat_rule.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The legal working days of mainland China, one calendar per year from the
// server, held in memory for the process and in the settings store for good.
// A year's calendar maps "2025-10-01" to {"holiday": true|false}; days it
// does not list follow the ordinary week. All on the UI thread.
class HolidayCalendarHelper {
public:
    // The years held so far, for the repeat rule.
    static const RepeatRule::WorkdayCalendar &calendar();
    // False for every day of a year without a calendar.
    static bool isLegalWorkday(const QDate &date);
    // The first working day after `date` within 370 days, or none.
    static std::optional<QDate> getNextLegalWorkday(const QDate &date);
    // This year; in December also the next.
    static QList<int> getYearsForRepeatTaskList();
    static QList<int> getYearsForRepeatTaskList(const QDate &today);

    // Loads the years from the store or, when missing there, from the
    // server. True when nothing was missing or the fetch succeeded (also
    // when the reply lacked a year); false when the fetch failed.
    static QCoro::Task<bool> syncForRepeatTaskList();
    static QCoro::Task<bool> syncYearsIfNeeded(QList<int> years);

    // "2025-01-01".
    static QString _formatDate(const QDate &date);
    // The stored calendar of a year; none when absent, empty text or not a JSON object.
    static std::optional<Json> _loadFromKV(int year);

    // Tests: forget the memory cache.
    static void resetForTest();

private:
    static QCoro::Task<bool> _fetchFromServer(QList<int> years);
    static QCoro::Task<void> _saveToKV(int year, Json calendar);
};
