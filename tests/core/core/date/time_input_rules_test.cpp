/*
 * Checks how typed digits become an hour or a minute, first digit by digit and then from the whole
 * text of the hidden field.
 */
#include "core/date/time_input_rules.h"

#include <gtest/gtest.h>

using TimeInputRules::checkInput;
using TimeInputRules::HourMinute;
using TimeInputRules::parseHiddenInput;

TEST(TimeInputRules, TypedDigitsFormAValueBelowTheLimitOrStartAgain)
{
    struct Case {
        QList<int> typed;
        int limit;
        QList<int> values; // after each digit
    };
    const Case cases[] = {
        { { 1, 5 }, 24, { 1, 15 } },
        { { 2, 3 }, 24, { 2, 23 } },
        { { 3, 5 }, 24, { 3, 5 } }, // 35 is no hour
        { { 2, 4 }, 24, { 2, 4 } },
        { { 5, 9 }, 60, { 5, 59 } },
        { { 6, 0 }, 60, { 6, 0 } },
        { { 0, 0 }, 60, { 0, 0 } },
    };
    for (const Case &c : cases) {
        // One list serves the whole sequence, because checkInput() keeps the digits typed so far
        // in it.
        QList<int> digits;
        QList<int> got;
        for (int d : c.typed)
            got << checkInput(digits, d, c.limit);
        EXPECT_EQ(got, c.values) << c.typed.first() << c.typed.last() << " limit " << c.limit;
    }
}

TEST(TimeInputRules, HiddenFieldTextReducesOutOfRangeParts)
{
    struct Case {
        const char *text;
        HourMinute time;
    };
    // The last two digits are the minutes and up to two before them the hours, so 12345 gives
    // 23:45. A part at or over its limit shrinks to one digit, the last one unless that is 0: 2599
    // gives 5:09, 3000 gives 3:00.
    for (const Case c : { Case { "930", { 9, 30 } }, Case { "12345", { 23, 45 } }, Case { "2599", { 5, 9 } },
             Case { "1270", { 12, 7 } }, Case { "7", { 0, 7 } }, Case { "", { 0, 0 } },
             Case { "ab12", { 0, 12 } }, Case { "3000", { 3, 0 } } }) {
        const HourMinute got = parseHiddenInput(QString::fromLatin1(c.text));
        EXPECT_EQ(got, c.time) << c.text << " gave " << got.hour << ":" << got.minute;
    }
}
