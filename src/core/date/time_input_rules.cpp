/*
 * Turns typed digits into an hour or minute, either one digit at a time in checkInput or from a
 * whole text in parseHiddenInput, which brings both parts into range through reduceOutOfRange.
 */
#include "core/date/time_input_rules.h"

namespace TimeInputRules {

int checkInput(QList<int> &digits, int digit, int limit)
{
    digits << digit;
    const int candidate = digits.size() >= 2 ? digits[0] * 10 + digits[1] : digits[0];
    // With limit 24, 2 and then 5 would make 25, so the list restarts as 5.
    if (digits.size() <= 2 && candidate < limit)
        return candidate;
    digits = { digit };
    return digit;
}

int reduceOutOfRange(int value, int max)
{
    if (value <= max)
        return value;
    const int last = value % 10;
    return last != 0 ? last : (value / 10) % 10;
}

HourMinute parseHiddenInput(const QString &text)
{
    const QString tail = text.right(4);
    QString hourPart;
    QString minutePart = tail;
    // "130" splits into 1 and 30; a lone "7" is minutes only.
    if (tail.size() >= 2) {
        hourPart = tail.left(tail.size() - 2);
        minutePart = tail.right(2);
    }
    bool ok = false;
    int hour = hourPart.toInt(&ok);
    if (!ok)
        hour = 0;
    int minute = minutePart.toInt(&ok);
    if (!ok)
        minute = 0;
    return { reduceOutOfRange(hour, 23), reduceOutOfRange(minute, 59) };
}

} // namespace TimeInputRules
