/*
 * Tests a month calendar whose page can be swapped for year and month wheels: week start, day
 * choice, keyboard paging, range limits, cell painting and titles. The fixture's open() wires the
 * picker's callbacks to three lists, and the tests compare those lists with what the picker itself
 * shows. A manual clock fixes today at 12 June 2024, and the key-value store holds the user's week
 * settings.
 */
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/kv/kv.h"
#include "core/l10n/app_locale.h"
#include "generated/l10n/s_base.h"
#include "picker_fixture.h"
#include "support/scoped_clock.h"
#include "support/session_reset.h"
#include "ui/widget/datepicker/calendar_month_grid.h"
#include "ui/widget/datepicker/number_wheel.h"
#include "ui/widget/datepicker/week_aware_calendar_picker.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {
class CalendarPickerTest : public PickerFixture {
protected:
    void SetUp() override
    {
        PickerFixture::SetUp();
        // A store file in a fresh temporary directory keeps the week settings of one test from
        // reaching another.
        KV::resetForTest(dir.filePath("kv.json"));
        useSessionUser(QStringLiteral("u1"));
    }
    void TearDown() override
    {
        // The window goes first: this destroys the picker while its store, its controller and the
        // lists its callbacks write to still exist.
        PickerFixture::TearDown();
        KV::resetForTest();
    }
    WeekAwareCalendarPicker *open(QDate initial, QDate min = { 1990, 1, 1 }, QDate max = { 2054, 12, 31 })
    {
        WeekAwareCalendarPicker::Options o;
        o.initialDate = QDateTime(initial, QTime(9, 30), Qt::LocalTime);
        o.minDate = QDateTime(min, QTime(0, 0), Qt::LocalTime);
        // The limits are set at midnight, yet the last day itself can be chosen, as the range test
        // shows with 20 June.
        o.maxDate = QDateTime(max, QTime(0, 0), Qt::LocalTime);
        o.controller = &controller;
        o.onDaySelected = [this](const QDate &d) { days << d; };
        o.onDisplayedMonthChanged = [this](const QDate &d) { months << d; };
        o.onYearMonthPickerChanged = [this](bool open) { wheelReports << open; };
        return hold(new WeekAwareCalendarPicker(std::move(o)));
    }
    void clickDay(WeekAwareCalendarPicker *p, QDate day)
    {
        CalendarMonthGrid *g = p->grid();
        ASSERT_NE(g, nullptr);
        const QRect cell = g->cellRect(day);
        // An ASSERT in a helper leaves only the helper, so after a failure here the calling test
        // goes on without the click.
        ASSERT_FALSE(cell.isEmpty()) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(g, Qt::LeftButton, {}, cell.center());
        pumpEvents(2);
    }

    QTemporaryDir dir;
    // The clock takes milliseconds, hence the factor of 1000.
    ScopedManualClock clock { localSeconds(2024, 6, 12, 10) * 1000 };
    WeekAwareCalendarPickerController controller;
    QList<QDate> days;
    QList<QDate> months;
    QList<bool> wheelReports;
};
} // namespace

TEST_F(CalendarPickerTest, FirstColumnFollowsTheWeekStartSetting)
{
    struct Case {
        std::optional<int> week;
        std::optional<QString> weekstart;
        Qt::DayOfWeek start;
    };
    // The number 7 means Sunday and 6 Saturday. The text setting is tried without a number, and
    // with neither setting the week starts on Monday.
    const Case cases[] = {
        { 7, std::nullopt, Qt::Sunday },
        { 6, std::nullopt, Qt::Saturday },
        { std::nullopt, QStringLiteral("sun"), Qt::Sunday },
        { std::nullopt, QStringLiteral("mon"), Qt::Monday },
        { std::nullopt, std::nullopt, Qt::Monday },
    };
    int i = 0;
    for (const Case &c : cases) {
        // Every case gets its own file, kv1.json, kv2.json and so on, so a setting left out is
        // really absent. The user is set again after each reset.
        KV::resetForTest(dir.filePath(QStringLiteral("kv%1.json").arg(++i)));
        useSessionUser(QStringLiteral("u1"));
        Json configs = Json::object();
        if (c.week)
            configs["week"] = *c.week;
        if (c.weekstart)
            configs["weekstart"] = c.weekstart->toStdString();
        // Must come before open(), so that the picker is built with these settings.
        UserApiConfigs::saveConfigsNow(configs);
        auto *p = open({ 2024, 6, 12 });
        // With Saturday first, 1 June fills the top left cell. With Monday or Sunday first that
        // cell lies before the month and holds no valid date.
        EXPECT_EQ(p->startOfWeek(), c.start);
        // June 2024 opens on a Saturday.
        EXPECT_EQ(p->grid()->grid().dayAt(0, 0).isValid(), c.start == Qt::Saturday);
        delete p;
    }
}

TEST_F(CalendarPickerTest, TappingDaysSelectsOnlyDaysInsideTheRange)
{
    auto *p = open({ 2024, 6, 15 }, { 2024, 6, 10 }, { 2024, 6, 20 });
    // 9 and 21 are the days just outside the range, while 10 and 20 below are its limits and count
    // as inside.
    for (int d : { 1, 9, 21, 30 })
        clickDay(p, { 2024, 6, d });
    EXPECT_TRUE(days.isEmpty()) << "grey days cannot be chosen";
    clickDay(p, { 2024, 6, 10 });
    clickDay(p, { 2024, 6, 20 });
    EXPECT_EQ(days, QList<QDate>({ { 2024, 6, 10 }, { 2024, 6, 20 } }));
    EXPECT_EQ(p->selectedDay(), QDate(2024, 6, 20));
    // Clicks inside June turn no page, so no month is reported.
    EXPECT_TRUE(months.isEmpty());
}

TEST_F(CalendarPickerTest, KeysMoveTheCursorTurnPagesAndChooseADay)
{
    auto *p = open({ 2024, 6, 28 });
    p->grid()->setFocus();
    // Right goes from 28 to 29 June, and Down adds a week, which gives 6 July and turns the page
    // once.
    keys(p->grid(), { Qt::Key_Right, Qt::Key_Down });
    EXPECT_EQ(months, QList<QDate>({ { 2024, 7, 1 } })) << "the cursor left June";
    EXPECT_EQ(p->grid()->cursor(), QDate(2024, 7, 6));
    // Moving the cursor chooses nothing; the day is reported only on Return.
    QTest::keyClick(p->grid(), Qt::Key_Return);
    EXPECT_EQ(days, QList<QDate>({ { 2024, 7, 6 } }));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(p->grid(), &again);
    EXPECT_FALSE(again.isAccepted()) << "Enter on the chosen day is left to the sheet";
    // Each page is a new grid: every key goes to the one shown.
    QTest::keyClick(p->grid(), Qt::Key_PageUp);
    QTest::keyClick(p->grid(), Qt::Key_PageUp);
    // Two pages back from 6 July is May, and the focused day becomes the first of the month, not
    // the 6th.
    EXPECT_EQ(p->focusedDay(), QDate(2024, 5, 1));
    EXPECT_EQ(months.last(), QDate(2024, 5, 1));
    EXPECT_TRUE(p->grid()->hasFocus()) << "the new page keeps the keyboard";
}

TEST_F(CalendarPickerTest, ArrowButtonsStepMonthsEvenBeyondTheRange)
{
    auto *p = open({ 2024, 1, 15 }, { 2024, 1, 1 }, { 2024, 12, 31 });
    QTest::mouseClick(findChildOrFail(p, "calendar_prev_month"), Qt::LeftButton);
    // December 2023 lies before the minimum of 1 January 2024: the range limits which days can be
    // chosen, not which months can be shown.
    EXPECT_EQ(months, QList<QDate>({ { 2023, 12, 1 } }));
    EXPECT_EQ(p->title(), WeekAwareCalendarPicker::formatYearMonth({ 2023, 12, 1 }, QLocale()));
    QTest::mouseClick(findChildOrFail(p, "calendar_next_month"), Qt::LeftButton);
    QTest::mouseClick(findChildOrFail(p, "calendar_next_month"), Qt::LeftButton);
    // Two steps from December 2023 pass January and end in February 2024.
    EXPECT_EQ(months.last(), QDate(2024, 2, 1));
    EXPECT_EQ(p->selectedDay(), QDate(2024, 1, 15)) << "paging leaves the choice alone";
}

TEST_F(CalendarPickerTest, WheelsJumpFarAndStayInsideTheRange)
{
    auto *p = open({ 2023, 2, 15 }, { 2022, 5, 10 }, { 2024, 8, 20 });
    QTest::mouseClick(findChildOrFail(p, "calendar_toggle_year_month"), Qt::LeftButton);
    ASSERT_TRUE(p->yearMonthPickerShown());
    EXPECT_EQ(wheelReports, QList<bool>({ true }));
    ASSERT_NE(p->yearWheel(), nullptr);
    // The wheels open on the month that was on show.
    EXPECT_EQ(p->yearWheel()->value(), 2023);
    EXPECT_EQ(p->monthWheel()->value(), 2);
    EXPECT_EQ(p->yearWheel()->labelOf(2023), QString::fromUtf8("2023年"));
    EXPECT_EQ(p->monthWheel()->labelOf(2), QString::fromUtf8("2月"));

    // The first year of the range holds the month at May; the month wheel
    // itself stays.
    p->yearWheel()->setFocus();
    QTest::keyClick(p->yearWheel(), Qt::Key_Up);
    // Up goes from 2023 to 2022 with the month wheel at 2. February 2022 is before the first
    // allowed day, 10 May 2022, so the reported month is May.
    EXPECT_EQ(months.last(), QDate(2022, 5, 1));
    EXPECT_EQ(p->monthWheel()->value(), 2);
    // In the last year a month past August springs back to August.
    keys(p->yearWheel(), { Qt::Key_Down, Qt::Key_Down, Qt::Key_Right });
    // Two steps Down took the year from 2022 to 2024, where the range ends on 20 August. Month 11
    // is therefore cut to 8, and this time the wheel itself moves too.
    p->monthWheel()->moveTo(11);
    EXPECT_EQ(months.last(), QDate(2024, 8, 1));
    EXPECT_EQ(p->monthWheel()->value(), 8);

    // The owner's controller closes the wheels on the month last chosen.
    EXPECT_TRUE(controller.closeYearMonthPicker());
    // The second call finds the wheels already closed, returns false and adds no report.
    EXPECT_FALSE(controller.closeYearMonthPicker());
    EXPECT_EQ(wheelReports, QList<bool>({ true, false }));
    EXPECT_EQ(p->grid()->grid().first, QDate(2024, 8, 1));
    delete p;
    // The picker detaches itself when deleted, so the controller can outlive it and a later close
    // request just returns false.
    EXPECT_EQ(controller.attached(), nullptr);
    EXPECT_FALSE(controller.closeYearMonthPicker());
}

TEST_F(CalendarPickerTest, SelectedDayIsFilledAndTodayRinged)
{
    // Only the look of a cell, drawn on an image.
    const DayCellLook look = dayCellLook(currentTheme());
    // Samples two points clear of the middle of the cell: (4, 23) near the left edge, which only a
    // fill reaches, and (23, 2) at the top, where the ring runs.
    auto centreOf = [&look](DayCellKind kind) {
        QImage img(46, 46, QImage::Format_ARGB32);
        // Starting from transparent means alpha 0 proves that nothing was painted at a point.
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintDayCell(p, QRectF(0, 0, 46, 46), 8, kind, false, look);
        p.end();
        return std::pair { img.pixelColor(4, 23), img.pixelColor(23, 2) };
    };
    const auto selected = centreOf(DayCellKind::Selected);
    EXPECT_EQ(selected.first.rgb(), look.accent.rgb()) << "filled to the edge";
    const auto today = centreOf(DayCellKind::Today);
    EXPECT_EQ(today.first.alpha(), 0) << "a ring only";
    EXPECT_GT(today.second.alpha(), 0);
    EXPECT_EQ(look.onAccent, QColor(Qt::white));

    // Today chosen as well shows the filled circle.
    auto *p = open({ 2024, 6, 12 });
    QImage shot(p->grid()->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    p->grid()->render(&shot);
    const QRect cell = p->grid()->cellRect({ 2024, 6, 12 });
    // The point 14 pixels left of the centre is inside the filled circle but away from the middle,
    // where the day number stands.
    EXPECT_EQ(shot.pixelColor(cell.center().x() - 14, cell.center().y()).rgb(), look.accent.rgb());
}

TEST_F(CalendarPickerTest, TitleIsChineseOrTheLocaleMonthName)
{
    TextStateGuard texts;
    S::load(AppLocale::of(QStringLiteral("zh_CN")));
    // The day is left out and the month has no leading zero. The loaded texts and the locale
    // argument change together from one case to the next.
    EXPECT_EQ(
        WeekAwareCalendarPicker::formatYearMonth({ 2024, 3, 9 }, QLocale(QLocale::Chinese, QLocale::China)),
        QString::fromUtf8("2024年3月"));
    S::load(AppLocale::of(QStringLiteral("en")));
    EXPECT_EQ(
        WeekAwareCalendarPicker::formatYearMonth({ 2024, 3, 9 }, QLocale(QLocale::English)), "March 2024");
}
