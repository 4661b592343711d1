/*
 * Drives the number wheels and the time and date pickers built from them, mostly with key events,
 * and compares the resulting values. Time tests go through open(), which puts a picker in the
 * fixture's window and collects its change reports in one list. Several tests depend on which
 * wheel has the focus, so they pump events after opening and before the first key.
 */
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "picker_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/widget/datepicker/compat_pickers.h"

#include <QLineEdit>

namespace {
class TimeWheelsTest : public PickerFixture {
protected:
    CompatTimePicker *open(QDateTime at, std::function<void()> onConfirm = {})
    {
        // Created without a parent: adding it to the layout in hold() gives it to the window,
        // which then owns it.
        auto *p = new CompatTimePicker(
            at, [this](const QDateTime &v) { reports << v; }, std::move(onConfirm));
        return hold(p);
    }
    QList<QDateTime> reports;
};

QDateTime at(int h, int m)
{
    // The date is fixed, so cases differ only in hour and minute.
    return localDateTime(2024, 3, 31, h, m);
}
} // namespace

TEST(NumberWheel, StepsLoopAndJumpsReportOnlyChanges)
{
    QList<int> seen;
    NumberWheelStyle looping;
    NumberWheel wheel(0, 59, 58, looping);
    wheel.setOnChanged([&seen](int v) { seen << v; });
    QTest::keyClick(&wheel, Qt::Key_Down);
    QTest::keyClick(&wheel, Qt::Key_Down);
    QTest::keyClick(&wheel, Qt::Key_Up);
    QTest::keyClick(&wheel, Qt::Key_PageUp);
    wheel.moveTo(54);
    // 70 lies past the maximum and lands on 59, not on 10: a jump is held at the limit even on a
    // looping wheel, where a step would wrap.
    wheel.moveTo(70);
    // From 58, Down gives 59, the next Down wraps to 0, Up returns to 59 and Page Up goes back
    // five to 54. The jump to 54 is silent, and the jump to 70 adds the last 59.
    EXPECT_EQ(seen, QList<int>({ 59, 0, 59, 54, 59 })) << "a jump to the current value reports nothing";
    EXPECT_EQ(wheel.labelOf(7), "07");

    NumberWheelStyle bounded;
    bounded.looping = false;
    NumberWheel years(2020, 2022, 2021, bounded);
    // Without looping a step stops at the end: 2021 plus 5 stays at 2022, and 2022 minus 9 stays
    // at 2020.
    years.step(5);
    EXPECT_EQ(years.value(), 2022);
    years.step(-9);
    EXPECT_EQ(years.value(), 2020);
}

TEST_F(TimeWheelsTest, TypedDigitsFillTheHourThenMoveOnToTheMinutes)
{
    struct Case {
        const char *what;
        std::vector<Qt::Key> typed;
        int hour, minute;
        bool onMinutes;
    };
    // All cases start at 08:10, and a field not typed into keeps its value. After 2 the digit 4
    // would make 24, past 23, so 4 becomes the hour. In the same way 6 then 0 would make minute
    // 60, so the minute restarts at 0. After 12 and 45 the fields are full, and 7 starts the
    // minutes again as 07.
    const Case cases[] = {
        { "2 3", { Qt::Key_2, Qt::Key_3 }, 23, 10, false },
        { "2 3 4 moves on", { Qt::Key_2, Qt::Key_3, Qt::Key_4 }, 23, 4, true },
        { "2 4 starts again", { Qt::Key_2, Qt::Key_4 }, 4, 10, false },
        { "2 3 5 9 minutes", { Qt::Key_2, Qt::Key_3, Qt::Key_5, Qt::Key_9 }, 23, 59, true },
        { "minutes 6 0", { Qt::Key_0, Qt::Key_1, Qt::Key_6, Qt::Key_0 }, 1, 0, true },
        { "third minute digit restarts", { Qt::Key_1, Qt::Key_2, Qt::Key_4, Qt::Key_5, Qt::Key_7 }, 12, 7,
            true },
    };
    for (const Case &c : cases) {
        auto *p = open(at(8, 10));
        pumpEvents(5);
        ASSERT_EQ(p->focusedField(), CustomTimePicker::Field::Hour) << "hours take focus at start";
        // Keys go to whichever widget has the focus at that moment, because a full hour moves the
        // focus to the minutes in the middle of a sequence.
        for (Qt::Key k : c.typed)
            QTest::keyClick(QApplication::focusWidget(), k);
        EXPECT_EQ(p->value(), at(c.hour, c.minute)) << c.what;
        EXPECT_EQ(p->focusedField() == CustomTimePicker::Field::Minute, c.onMinutes) << c.what;
        EXPECT_EQ(reports.last(), p->value()) << c.what;
        // The next case opens its picker in the same window, so the old one must go first, and the
        // cleared list keeps its reports out of the next check.
        delete p;
        reports.clear();
    }
}

TEST_F(TimeWheelsTest, UpAndDownCrossMidnightByTheCalendar)
{
    // The zone must be set before the times are built, since 31 March 2024 has only 23 hours in
    // Berlin.
    ScopedTimeZone zone(kBerlinTz);
    // 00:30 on the day after the spring change: an hour back is 23:30 of
    // 31 March, whatever the length of that day.
    auto *p = open(localDateTime(2024, 4, 1, 0, 30));
    pumpEvents(5);
    QTest::keyClick(p->hourWheel(), Qt::Key_Up);
    EXPECT_EQ(p->value(), localDateTime(2024, 3, 31, 23, 30));
    EXPECT_EQ(p->hourWheel()->value(), 23);
    // In the time picker Page Down moves the hour by one, from 23:30 to 00:30 of the next day,
    // unlike the five steps of the bare wheel.
    QTest::keyClick(p->hourWheel(), Qt::Key_PageDown);
    EXPECT_EQ(p->value(), localDateTime(2024, 4, 1, 0, 30));

    // The window is already shown and active, so this picker goes straight into the layout.
    auto *q = new CompatTimePicker(localDateTime(2024, 12, 31, 23, 59), [](const QDateTime &) {});
    layout->addWidget(q);
    q->minuteWheel()->setFocus();
    QTest::keyClick(q->minuteWheel(), Qt::Key_Down);
    EXPECT_EQ(q->value(), localDateTime(2025, 1, 1, 0, 0));
    // The minus key steps one minute back, here across the new year.
    QTest::keyClick(q->minuteWheel(), Qt::Key_Minus);
    EXPECT_EQ(q->value(), localDateTime(2024, 12, 31, 23, 59));
}

TEST_F(TimeWheelsTest, SideArrowsSwapFieldsAndClearDigitsWhileATapKeepsThem)
{
    auto *p = open(at(8, 10));
    pumpEvents(5);
    QTest::keyClick(p->hourWheel(), Qt::Key_1);
    EXPECT_EQ(p->hourDigits(), QList<int>({ 1 }));
    QTest::keyClick(p->hourWheel(), Qt::Key_Right);
    EXPECT_EQ(p->focusedField(), CustomTimePicker::Field::Minute);
    // Leaving a field by an arrow drops its typed digits, so a later digit there would begin a new
    // number.
    EXPECT_TRUE(p->hourDigits().isEmpty());
    QTest::keyClick(p->minuteWheel(), Qt::Key_4);
    QTest::mouseClick(p->hourWheel(), Qt::LeftButton, {}, p->hourWheel()->rect().center());
    EXPECT_EQ(p->focusedField(), CustomTimePicker::Field::Hour);
    EXPECT_EQ(p->minuteDigits(), QList<int>({ 4 })) << "a tap moves the focus only";
    // With two fields, Left from the hours wraps round to the minutes.
    QTest::keyClick(p->hourWheel(), Qt::Key_Left);
    EXPECT_EQ(p->focusedField(), CustomTimePicker::Field::Minute);
    QTest::keyClick(p->minuteWheel(), Qt::Key_Tab, Qt::ShiftModifier);
}

TEST_F(TimeWheelsTest, EnterConfirmsAndNoKeyLeaksToTheOwner)
{
    int confirms = 0;
    auto *p = open(at(8, 10), [&confirms] { ++confirms; });
    pumpEvents(5);
    // The event is built by hand because keyClick() gives no way to read afterwards whether it was
    // accepted.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(p->hourWheel(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(confirms, 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(p->hourWheel(), &other);
    EXPECT_TRUE(other.isAccepted()) << "unhandled keys stop at the picker";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier);
    QApplication::sendEvent(p->hourWheel(), &release);
    EXPECT_EQ(p->value(), at(8, 10)) << "a release is no key press";

    auto *silent = new CompatTimePicker(at(8, 10), [](const QDateTime &) {});
    layout->addWidget(silent);
    QKeyEvent enter2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(silent->hourWheel(), &enter2);
    EXPECT_TRUE(enter2.isAccepted()) << "Enter without a confirm is still taken";
}

TEST_F(TimeWheelsTest, HiddenFieldSetsBothWheels)
{
    auto *p = open(at(8, 10));
    // 25 is past 23 and 99 is past 59, and the result keeps the last digit of each: 05:09.
    p->hiddenInput()->setText("2599");
    EXPECT_EQ(p->value(), at(5, 9));
    EXPECT_EQ(p->hourWheel()->value(), 5);
    EXPECT_EQ(p->minuteWheel()->value(), 9);
}

TEST_F(TimeWheelsTest, DateWheelsKeepTheDayInsideAShorterMonth)
{
    QList<QDateTime> got;
    auto *p = hold(
        new CompatDatePicker(localDateTime(2025, 1, 31, 14, 20), [&got](const QDateTime &v) { got << v; }));
    p->monthWheel()->setFocus();
    // January 31 has no match in February 2025, so the day falls to 28 while the time 14:20 stays.
    // The day wheel's new maximum and value must not cause a second report.
    QTest::keyClick(p->monthWheel(), Qt::Key_Down);
    ASSERT_EQ(got.size(), 1) << "one change, one report";
    EXPECT_EQ(got.last(), localDateTime(2025, 2, 28, 14, 20));
    EXPECT_EQ(p->dayWheel()->maximum(), 28);
    EXPECT_EQ(p->dayWheel()->value(), 28);
    QTest::keyClick(p->monthWheel(), Qt::Key_Right);
    // The wheel now ends at 28, so Down goes to 1, and the month stays February.
    QTest::keyClick(p->dayWheel(), Qt::Key_Down);
    EXPECT_EQ(got.last(), localDateTime(2025, 2, 1, 14, 20)) << "the day wheel loops";
    QTest::keyClick(p->dayWheel(), Qt::Key_Left);
    QTest::keyClick(p->monthWheel(), Qt::Key_Left);
    QTest::keyClick(p->yearWheel(), Qt::Key_Up);
    EXPECT_EQ(got.last(), localDateTime(2024, 2, 1, 14, 20));

    // The upper limit moves with the application clock, so it is worked out here instead of
    // written as a fixed year.
    const int lastYear = fromSeconds(Clock::instance().nowSeconds()).date().year() + 100;
    EXPECT_EQ(p->yearWheel()->minimum(), 1949);
    EXPECT_EQ(p->yearWheel()->maximum(), lastYear);
    p->yearWheel()->moveTo(1949);
    p->yearWheel()->step(-1);
    EXPECT_EQ(p->yearWheel()->value(), lastYear) << "the year wheel loops";
    EXPECT_TRUE(p->yearWheel()->mouseDragEnabled());
}
