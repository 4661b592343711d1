#pragma once

#include <QList>
#include <QString>

// How digits typed into the time wheels become an hour or a minute.
namespace TimeInputRules {

// Appends `digit` to `digits`; the one or two digits form the value while it
// stays below `limit`, otherwise the list starts again with the new digit.
int checkInput(QList<int> &digits, int digit, int limit);

// A value above `max` keeps its last digit, or its tens digit when the last
// one is 0 (25 gives 5, 70 gives 7).
int reduceOutOfRange(int value, int max);

struct HourMinute {
    int hour = 0;
    int minute = 0;
    bool operator==(const HourMinute &) const = default;
};
// The hidden field's text as a time: its last four characters, the last two
// of them the minutes; a part that is not a number counts as 0.
HourMinute parseHiddenInput(const QString &text);

} // namespace TimeInputRules
