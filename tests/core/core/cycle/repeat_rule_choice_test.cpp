/*
 * Drives the state behind a repeat rule picker: taps and setters fill a separate value list for
 * each rule type, the hint reacts to the chosen month days, and confirm() turns the current type's
 * list into a sorted result or refuses it. Values are held as strings, even where the caller
 * passes numbers. Month values above 31 are special choices; the hints show 291 as "29+" and 301
 * as "30+".
 */
#include "core/cycle/repeattask/repeat_rule_choice.h"

#include "generated/l10n/s.h"

#include <gtest/gtest.h>

namespace {

// Imitates a user tapping days in turn: each tap asks for the opposite of the value's present
// state, so a repeated number takes it out again. The return value is ignored, so a refused tap
// goes unnoticed here.
RepeatRuleChoice monthWith(const QList<int> &taps)
{
    RepeatRuleChoice c;
    for (int v : taps)
        c.toggleMonthValue(v, !c.isChosen(QString::number(v)));
    return c;
}

QStringList texts(const QList<int> &values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

TEST(RepeatRuleChoice, OpensOnMonthlyOrOnTheGivenRule)
{
    // Opening without a rule still leaves the type at "month", but with an empty list confirm()
    // has nothing to return.
    const RepeatRuleChoice fresh;
    EXPECT_EQ(fresh.type(), "month");
    EXPECT_TRUE(fresh.currentValues().isEmpty());
    EXPECT_EQ(fresh.hint(), S::repeattask_repeat_month_hint());
    EXPECT_FALSE(fresh.confirm()) << "Monthly needs a day";

    RepeatConfig given;
    given.type = QStringLiteral("bystep");
    given.value = { QStringLiteral("7") };
    // ensureStepValue() fills in a value only where the step list is empty, so the given 7 must
    // survive the call.
    RepeatRuleChoice step(given);
    step.ensureStepValue();
    EXPECT_EQ(step.currentValues(), QStringList { "7" });
    // The given rule is the picker's own copy.
    step.updateValues(QStringLiteral("9"), true, true);
    EXPECT_EQ(given.value, QStringList { "7" });
}

TEST(RepeatRuleChoice, MonthDaysConflictAndStopAtTen)
{
    struct Case {
        QList<int> taps;
        QList<int> chosen; // in the order they stand
    };
    // 29 and 291 push each other out, as do 30 and 301, and 291 and 32; the later tap wins. 31 and
    // 32 may stand together. Tapping 29, 291, 32 therefore ends with 32 alone: 291 removes 29,
    // then 32 removes 291. The list stays in tap order, since sorting is left to confirm().
    const std::vector<Case> cases {
        { { 29, 291 }, { 291 } }, { { 29, 291, 32 }, { 32 } }, { { 301, 30 }, { 30 } },
        { { 31, 32, 1 }, { 31, 32, 1 } }, { { 32, 291 }, { 291 } }, { { 5, 5 }, {} }, // a second tap removes
    };
    for (const Case &c : cases)
        EXPECT_EQ(monthWith(c.taps).currentValues(), texts(c.chosen))
            << texts(c.taps).join(',').toStdString();

    RepeatRuleChoice full = monthWith({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 29 });
    // The limit comes before the conflicts: 29+ would replace 29, and is refused.
    EXPECT_FALSE(full.toggleMonthValue(291, true));
    EXPECT_EQ(full.currentValues().size(), 10);
    EXPECT_TRUE(full.currentValues().contains("29"));
    // Removing a value must still work when the list is full, otherwise the user could not get
    // below the limit again.
    EXPECT_TRUE(full.toggleMonthValue(29, false));
    EXPECT_EQ(RepeatRuleChoice::limitText(),
        S::repeattask_repeat_max_prefix() + " 10 " + S::repeattask_repeat_max_suffix());
}

TEST(RepeatRuleChoice, MonthHintNamesTheRiskyDays)
{
    struct Case {
        QList<int> taps;
        QString hint;
    };
    // Days up to 28 keep the general hint, and 32 selects its own text. The names in a hint are in
    // day order whatever the tap order: 301 then 291 reads "29+、30+", and 31 then 29 reads
    // "29、31".
    const std::vector<Case> cases {
        { {}, S::repeattask_repeat_month_hint() },
        { { 1, 28 }, S::repeattask_repeat_month_hint() },
        { { 3, 32 }, S::repeattask_repeat_month_hint2() },
        { { 30, 291 }, S::repeattask_month_hint_mixed("29+", "30") },
        { { 301, 291 }, S::repeattask_month_hint_29plus_30plus("29+、30+", "29、30") },
        { { 301 }, S::repeattask_month_hint_plus_single("30+", "30") },
        { { 31, 29 }, S::repeattask_month_hint_30plus("29、31", "29、31") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(monthWith(c.taps).hint(), c.hint) << texts(c.taps).join(',').toStdString();
}

TEST(RepeatRuleChoice, ConfirmSortsAndNormalises)
{
    struct Case {
        const char *type;
        QStringList values;
        const char *outType;
        std::optional<QStringList> out;
    };
    // Sorting goes by meaning, not by text: "3-2" comes before "3-15", and "12-1" goes last. In a
    // month, 32 follows 291 and 301 although its number is smaller. Choosing seven weekdays turns
    // the rule into "day", which carries no values at all.
    const std::vector<Case> cases {
        { "week", { "5", "1", "3" }, "week", QStringList { "1", "3", "5" } },
        { "week", { "7", "1", "2", "3", "4", "5", "6" }, "day", std::nullopt },
        { "month", { "32", "31", "1", "301", "291" }, "month",
            QStringList { "1", "31", "291", "301", "32" } },
        { "year", { "12-1", "3-15", "3-2" }, "year", QStringList { "3-2", "3-15", "12-1" } },
        { "bystep", { "15" }, "bystep", QStringList { "15" } },
    };
    for (const Case &c : cases) {
        RepeatConfig r;
        r.type = QString::fromLatin1(c.type);
        r.value = c.values;
        const auto confirmed = RepeatRuleChoice(r).confirm();
        // Stops the case here when confirm() refused, because the next lines dereference the
        // optional.
        ASSERT_TRUE(confirmed) << c.type;
        EXPECT_EQ(confirmed->type, c.outType);
        EXPECT_EQ(confirmed->values, c.out) << c.type;
    }
    // Daily and legal workday need no values.
    RepeatRuleChoice c;
    for (const char *type : { "day", "workday" }) {
        c.setType(QString::fromLatin1(type));
        const auto confirmed = c.confirm();
        ASSERT_TRUE(confirmed) << type;
        EXPECT_FALSE(confirmed->values) << type;
    }
}

TEST(RepeatRuleChoice, EachTypeKeepsItsOwnValues)
{
    // The month and week lists must both survive switching back and forth, while confirm() hands
    // over the list of the type that is current.
    RepeatRuleChoice c = monthWith({ 15 });
    c.setType(QStringLiteral("week"));
    c.updateValues(QStringLiteral("2"), true);
    c.setType(QStringLiteral("month"));
    EXPECT_EQ(c.currentValues(), QStringList { "15" });
    c.setType(QStringLiteral("week"));
    EXPECT_EQ(c.confirm()->values, QStringList { "2" }) << "only the current type's values";

    c.setType(QStringLiteral("year"));
    // addYearDate() takes its date from these two fields, so they must be set before each call.
    // Adding 12-1 twice reports Added, then Present.
    c.yearMonth = 12;
    c.yearDay = 1;
    EXPECT_EQ(c.addYearDate(), RepeatRuleChoice::YearAdd::Added);
    EXPECT_EQ(c.addYearDate(), RepeatRuleChoice::YearAdd::Present);
    // Nine January dates join 12-1 and make ten. yearMonth is still 1 after the loop, so the next
    // attempt is 1-20, a new date that meets the limit and leaves the list at ten.
    for (int d = 1; d <= 9; ++d) {
        c.yearMonth = 1;
        c.yearDay = d;
        c.addYearDate();
    }
    c.yearDay = 20;
    EXPECT_EQ(c.addYearDate(), RepeatRuleChoice::YearAdd::Limit);
    EXPECT_EQ(c.currentValues().size(), 10);
    c.removeYearDate(QStringLiteral("12-1"));
    EXPECT_EQ(c.currentValues().size(), 9);

    // The step list has not been touched so far, so ensureStepValue() supplies the 15; it does not
    // come from the month list, which happens to hold the same number.
    c.setType(QStringLiteral("bystep"));
    c.ensureStepValue();
    EXPECT_EQ(c.confirm()->values, QStringList { "15" });
}
} // namespace
