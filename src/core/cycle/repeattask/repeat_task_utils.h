#pragma once

#include "common/records/repeat_task.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The schedule of a repeat task as the client shows it. The server makes the
// bills; these only tell the user when and how often. Dates are local
// calendar dates; "today" comes from the injected clock.

// The next date a running task runs on, or none (unknown rule, a month value
// no month has, a yearly rule without values, no working day within reach).
// The end condition and the task's status are not looked at.
std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start);
// The same against a given moment instead of the clock.
std::optional<QDate> getNextRepeatTime(
    const RepeatConfig &repeat, const QString &start, const QDateTime &now);
// Against a local date taken once, for a whole list: reading the zone for
// every task costs more than the rule itself.
std::optional<QDate> getNextRepeatTime(const RepeatConfig &repeat, const QString &start, const QDate &today);

// One line of the rule: Monthly(1,15,End of Month), Every 3 Days, Legal Workday.
QString getRepeatDescription(const RepeatConfig &repeat);

// The end condition: Never End, End after 12 executions., End by 2025-12-31.
QString getRepeatEnd(const std::optional<RepeatEnd> &end);
