/*
 * Opens the date sheet over the fixture's page, works it with clicks and keys, and collects its
 * confirmed values, cancels and toasts. The clock stands at 12 June 2024, 10:20, so "today" and
 * "yesterday" are fixed days. Each test keeps the task returned on opening, acts on the sheet
 * until it closes, and only then awaits the task, since it ends with the sheet. The widgets are
 * looked up again at each use, because the sheet and its views come and go.
 */
#include "common/time/local_date.h"
#include "core/functions.h"
#include "support/scoped_clock.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/datepicker/calendar_month_grid.h"
#include "ui/widget/datepicker/custom_time_picker.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/datepicker/date_picker_widget.h"
#include "ui/widget/datepicker/number_wheel.h"

#include <QApplication>

namespace {
// The sheet as the screens open it, driven by clicks and keys.
class DatePickerSheetTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        host->activateWindow();
        // Key presses are sent to the focus widget, and there is none while the window is
        // inactive.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
    }
    void TearDown() override
    {
        // The sink holds `this`, so it has to be removed before the fixture goes.
        setToastSink(nullptr);
        KitFixture::TearDown();
    }
    // The options come by value, so a test can open several sheets from the same set. Both
    // callbacks are replaced here; a test that needs its own has to call showDatePickerSheetV2()
    // itself.
    QCoro::Task<> open(DatePickerSheetV2::Options o)
    {
        o.onConfirm = [this](const QDateTime &v) { confirmed << v; };
        o.onCancel = [this] { ++cancels; };
        auto task = showDatePickerSheetV2(home, std::move(o));
        // Gives the sheet time to show and to move the focus to its first view before the test
        // acts.
        pumpEvents(20);
        return task;
    }
    DatePickerSheetV2 *sheet() const { return find<DatePickerSheetV2>("date_picker_sheet"); }
    DatePickerWidget *picker() const { return sheet() ? sheet()->picker() : nullptr; }
    // Null when no sheet is open, so check it before use, as clickDay() does.
    CalendarMonthGrid *grid() const
    {
        return picker() ? find<CalendarMonthGrid>("calendar_month_grid") : nullptr;
    }
    void clickDay(QDate day)
    {
        ASSERT_NE(grid(), nullptr);
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->cellRect(day).center());
        pumpEvents(5);
    }
    // Rebuilt chips linger hidden until deleted: only a shown one counts.
    bool shown(const QString &name) const
    {
        for (QWidget *w : nav->findChildren<QWidget *>(name)) {
            if (w->isVisible())
                return true;
        }
        return false;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        // The key goes where the focus really is, not to a chosen widget, so the tests also prove
        // that the sheet moves the focus correctly.
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key, mods);
        pumpEvents(5);
    }

    // localSeconds() gives seconds and the clock takes milliseconds, hence the factor 1000.
    ScopedManualClock clock { localSeconds(2024, 6, 12, 10, 20) * 1000 };
    QList<QDateTime> confirmed;
    int cancels = 0;
    QStringList toasts;
};

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return localDateTime(y, m, d, h, min, s);
}
} // namespace

TEST_F(DatePickerSheetTest, ConfirmReturnsTheChosenDayAndCancelReportsNothingElse)
{
    DatePickerSheetV2::Options o;
    // The odd 40 seconds are there to show that a day tapped in the calendar changes the date and
    // nothing of the time.
    o.initialDate = at(2024, 6, 3, 8, 15, 40);
    auto task = open(o);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->titleLabel()->text(), "Select Date");
    EXPECT_TRUE(grid()->hasFocus()) << "the keyboard starts on the calendar";
    clickDay({ 2024, 6, 5 });
    tap(find("date_picker_sheet_confirm"));
    awaitTask(std::move(task));
    EXPECT_EQ(confirmed, QList<QDateTime>({ at(2024, 6, 5, 8, 15, 40) })) << "a tapped day keeps the time";
    // Open sheets are counted in shared state; zero shows that this one signed off when it closed.
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 0);

    auto cancelled = open(o);
    tap(find("date_picker_sheet_cancel"));
    awaitTask(std::move(cancelled));
    EXPECT_EQ(cancels, 1);
    // The size is still 1 from the first sheet, so the cancelled one confirmed nothing.
    EXPECT_EQ(confirmed.size(), 1);

    auto escaped = open(o);
    press(Qt::Key_Escape);
    awaitTask(std::move(escaped));
    EXPECT_EQ(cancels, 1) << "a dismissal by the frame reports neither";
    EXPECT_EQ(confirmed.size(), 1);
}

// Two steps right from the 28th reach the 30th. The first Return only chooses that day; the
// second, from the keypad, confirms. One value in the list shows that neither key counted twice.
TEST_F(DatePickerSheetTest, KeyboardAloneChoosesADayAndConfirmsOnce)
{
    DatePickerSheetV2::Options o;
    o.initialDate = at(2024, 6, 28, 9);
    auto task = open(o);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Return); // chooses 30 June
    EXPECT_TRUE(confirmed.isEmpty());
    press(Qt::Key_Enter, Qt::KeypadModifier); // confirms
    awaitTask(std::move(task));
    EXPECT_EQ(confirmed, QList<QDateTime>({ at(2024, 6, 30, 9) }));
}

// Paging shows another month but leaves the chosen value at 3 June. Confirm refuses while the two
// differ, and works again once June is back.
TEST_F(DatePickerSheetTest, AnotherShownMonthAsksForASpecificDay)
{
    DatePickerSheetV2::Options o;
    o.initialDate = at(2024, 6, 3, 8);
    auto task = open(o);
    press(Qt::Key_PageDown);
    tap(find("date_picker_sheet_confirm"));
    EXPECT_EQ(toasts, QStringList({ "Please select a specific date" }));
    ASSERT_NE(sheet(), nullptr) << "the sheet stays";
    grid()->setFocus(); // the click gave the focus to the button
    press(Qt::Key_PageUp);
    tap(find("date_picker_sheet_confirm"));
    awaitTask(std::move(task));
    EXPECT_EQ(confirmed, QList<QDateTime>({ at(2024, 6, 3, 8) }));
}

// With the wheels open, Return belongs to them and must not reach Confirm. The chips are hidden
// meanwhile and come back with the calendar.
TEST_F(DatePickerSheetTest, EnterFirstClosesTheYearMonthWheelsThenConfirms)
{
    DatePickerSheetV2::Options o;
    o.initialDate = at(2024, 6, 3, 8);
    auto task = open(o);
    tap(find("calendar_toggle_year_month"));
    ASSERT_TRUE(picker()->yearMonthPickerOpen());
    EXPECT_FALSE(shown("date_picker_today")) << "no chips over the wheels";
    press(Qt::Key_Return);
    EXPECT_FALSE(picker()->yearMonthPickerOpen());
    EXPECT_TRUE(confirmed.isEmpty());
    ASSERT_TRUE(shown("date_picker_today"));
    tap(find("date_picker_sheet_confirm"));
    awaitTask(std::move(task));
    EXPECT_EQ(confirmed.size(), 1);
}

TEST_F(DatePickerSheetTest, ValuesAreHeldInsideTheRangeAndTodayOnlyOfferedInside)
{
    // Opened before the range: an untouched Confirm returns the range's
    // start, never the date outside it.
    DatePickerSheetV2::Options early;
    early.initialDate = at(2024, 5, 2, 7);
    early.minDate = at(2024, 6, 10, 12, 0);
    early.maxDate = at(2024, 6, 20);
    auto first = open(early);
    // 2 May, 07:00 lies before the range, so the value is moved to its start, 10 June, 12:00, as
    // soon as the sheet opens.
    EXPECT_EQ(picker()->currentValue(), at(2024, 6, 10, 12));
    EXPECT_NE(find("date_picker_today"), nullptr);
    EXPECT_NE(find("date_picker_yesterday"), nullptr) << "the range starts before yesterday's moment";
    EXPECT_EQ(find("date_picker_qiantian"), nullptr);
    tap(find("date_picker_sheet_confirm"));
    awaitTask(std::move(first));
    EXPECT_EQ(confirmed.last(), at(2024, 6, 10, 12));

    // A range that ends before today offers no "Today".
    DatePickerSheetV2::Options past;
    past.initialDate = at(2024, 5, 20, 7);
    // The end is written as midnight, yet 11 June, 07:00 is accepted below: the last day counts as
    // a whole.
    past.maxDate = at(2024, 6, 11);
    auto second = open(past);
    EXPECT_EQ(find("date_picker_today"), nullptr);
    EXPECT_NE(find("date_picker_yesterday"), nullptr);
    tap(find("date_picker_yesterday"));
    tap(find("date_picker_sheet_confirm"));
    awaitTask(std::move(second));
    EXPECT_EQ(confirmed.last(), at(2024, 6, 11, 7, 0)) << "the chip's day at the value's time";

    // The time is held too: a time before the start of the range on its
    // first day comes back as the start.
    DatePickerSheetV2::Options timed;
    timed.showTime = true;
    timed.initialDate = at(2024, 6, 12, 15, 0);
    // The range begins today at 14:30, so on this day only the later hours are allowed.
    timed.minDate = at(2024, 6, 12, 14, 30);
    auto third = open(timed);
    tap(find("date_picker_mode"));
    auto *time = find<CustomTimePicker>("date_picker_time");
    ASSERT_NE(time, nullptr);
    time->hourWheel()->setFocus();
    // The two digits make hour 10, which is before 14:30, so both hour and minute are moved to the
    // start of the range.
    press(Qt::Key_1);
    press(Qt::Key_0);
    EXPECT_EQ(picker()->currentValue(), at(2024, 6, 12, 14, 30));
    // The wheel has to follow the corrected value, or it would show an hour that is not the one
    // returned.
    EXPECT_EQ(time->hourWheel()->value(), 14);
    press(Qt::Key_Return);
    awaitTask(std::move(third));
    EXPECT_EQ(confirmed.last(), at(2024, 6, 12, 14, 30));
}

TEST_F(DatePickerSheetTest, WithTimeADaySwitchesToTheWheelsAndEnterConfirmsOnce)
{
    DatePickerSheetV2::Options o;
    o.showTime = true;
    o.confirmOnChoose = true; // no effect with a time
    o.initialDate = at(2024, 6, 3, 8, 5);
    auto task = open(o);
    EXPECT_EQ(sheet()->titleLabel()->text(), "Select Time");
    EXPECT_EQ(find("date_picker_mode")->accessibleName(), "Time 08:05");
    // With a time asked for, a tapped day doesn't close the sheet but turns it to the wheels. The
    // mode button then names the other view, with the day just chosen.
    clickDay({ 2024, 6, 7 });
    ASSERT_EQ(picker()->mode(), DatePickerWidget::Mode::time);
    EXPECT_EQ(find("date_picker_mode")->accessibleName(), "Date 2024-06-07");
    // Lets the change of view finish before the wheels are looked up.
    pumpEvents(5);
    auto *time = find<CustomTimePicker>("date_picker_time");
    ASSERT_NE(time, nullptr);
    time->hourWheel()->setFocus();
    // Two digits fill the hour, and typing goes on in the minutes without a key in between: 2, 1,
    // 3, 0 gives 21:30.
    press(Qt::Key_2);
    press(Qt::Key_1);
    press(Qt::Key_3);
    press(Qt::Key_0);
    EXPECT_TRUE(confirmed.isEmpty());
    press(Qt::Key_Return);
    awaitTask(std::move(task));
    EXPECT_EQ(confirmed, QList<QDateTime>({ at(2024, 6, 7, 21, 30) }));
}

TEST_F(DatePickerSheetTest, ConfirmOnChooseClosesOnTheFirstDayAndChipsShowTheirState)
{
    DatePickerSheetV2::Options o;
    o.confirmOnChoose = true;
    o.initialDate = at(2024, 6, 11, 18, 45, 30);
    auto task = open(o);
    auto *yesterday = find<DVTappable>("date_picker_yesterday");
    ASSERT_NE(yesterday, nullptr);
    EXPECT_EQ(yesterday->accessibleName(), "-1Day");
    tap(find("date_picker_today"));
    awaitTask(std::move(task));
    // Only the date comes from the chip: 11 June, 18:45:30 becomes 12 June, 18:45:00. A day tapped
    // in the calendar would keep the 30 seconds.
    EXPECT_EQ(confirmed, QList<QDateTime>({ at(2024, 6, 12, 18, 45, 0) })) << "a chip drops the seconds";

    DatePickerSheetV2::Options plain;
    plain.confirmOnChoose = true;
    auto second = open(plain);
    EXPECT_EQ(picker()->currentValue().date(), QDate(2024, 6, 12)) << "no initial date shows today";
    clickDay({ 2024, 6, 1 });
    awaitTask(std::move(second));
    // Only the date is compared, as this sheet was given no initial time.
    EXPECT_EQ(confirmed.last().date(), QDate(2024, 6, 1));
}

// Keys typed while the sheet itself still holds the focus (just opened, or
// its view just changed) act on the view that shows: the days in the
// calendar, the hour on the wheels, never a day out of sight.
TEST_F(DatePickerSheetTest, KeysBeforeThePickerHasFocusMoveTheViewThatShows)
{
    {
        // Opened without the fixture's open(), which pumps events: by then the picker would have
        // the focus and the early moment would be gone.
        DatePickerSheetV2::Options o;
        o.confirmOnChoose = true;
        o.initialDate = at(2024, 6, 12);
        o.onConfirm = [this](const QDateTime &v) { confirmed << v; };
        auto task = showDatePickerSheetV2(home, std::move(o));
        QWidget *first = QApplication::focusWidget();
        ASSERT_TRUE(first);
        // The key is sent to whatever holds the focus right after opening. It must move the day
        // from the 12th to the 13th, and Return then chooses it and closes the sheet.
        QTest::keyClick(first, Qt::Key_Right);
        pumpEvents(10);
        press(Qt::Key_Return);
        awaitTask(std::move(task));
        EXPECT_EQ(confirmed, QList<QDateTime>({ at(2024, 6, 13) }));
    }
    // The second half counts its own values, so the one from the first sheet is removed.
    confirmed.clear();
    DatePickerSheetV2::Options o;
    o.showTime = true;
    o.initialDate = at(2024, 6, 3, 8, 5);
    auto task = open(o);
    clickDay({ 2024, 6, 7 });
    ASSERT_EQ(picker()->mode(), DatePickerWidget::Mode::time);
    // The moment before the wheels take the focus.
    sheet()->setFocus();
    // Sent to the sheet itself, not by press(), which would pump events after each key and could
    // let the focus move on.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(sheet(), Qt::Key_Up);
    pumpEvents(5);
    EXPECT_EQ(picker()->currentValue().date(), QDate(2024, 6, 7)) << "the day out of sight stays";
    // Only a change of the hour is asked for, so the test doesn't fix which way or how far Up
    // turns the wheel.
    EXPECT_NE(picker()->currentValue().time().hour(), 8) << "the hour on the wheels moved";
    press(Qt::Key_Return);
    awaitTask(std::move(task));
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed.first().date(), QDate(2024, 6, 7));
}
