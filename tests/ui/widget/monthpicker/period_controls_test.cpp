/*
 * Tests the controls that move a page from one period to another: a strip of month and year chips,
 * a switch that pages through five-year spans, and an arrow button. The strip works in both
 * directions with a shared date provider: a state set there moves the mark, and a tapped chip
 * writes its period back. The other two controls report through callbacks, which the tests count
 * or collect.
 */
#include "core/period/category_date_provider.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"
#include "ui/widget/monthpicker/month_slider.h"
#include "ui/widget/monthpicker/month_switch_arrow_button.h"
#include "ui/widget/monthpicker/picker_test_env.h"
#include "ui/widget/monthpicker/range_year_switch_widget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

class PeriodControlsTest : public PeriodPickerFixture {
protected:
    void SetUp() override
    {
        // The provider is shared by the whole process, so it is reset after the base set-up and
        // again before the base tear-down. Otherwise a period set in one test would be the start
        // of the next.
        PeriodPickerFixture::SetUp();
        categoryDateProvider().resetForTest();
    }
    void TearDown() override
    {
        categoryDateProvider().resetForTest();
        PeriodPickerFixture::TearDown();
    }
    // One index serves both lists: chip(i) is the widget for the filter at chips()[i].
    static QStringList checkedChips(MonthSlider *s)
    {
        QStringList names;
        for (int i = 0; i < int(s->chips().size()); ++i)
            if (s->chip(i)->isChecked())
                names << periodText(s->chips()[size_t(i)]);
        return names;
    }
};

TEST_F(PeriodControlsTest, MonthSliderFollowsAndSetsThePagesPeriod)
{
    categoryDateProvider().setState(DateFilter::newYearFilter(2025));
    auto *slider = place(new MonthSlider(2025, -1), 400);
    pumpEvents(5);
    // This year, March back to January, then last year and its December.
    EXPECT_EQ(slider->chip(0)->accessibleName(), "2026");
    EXPECT_EQ(slider->chip(1)->accessibleName(), "3/2026");
    EXPECT_EQ(slider->chip(4)->accessibleName(), "2025");
    EXPECT_EQ(slider->chip(5)->accessibleName(), "12/2025");
    EXPECT_EQ(checkedChips(slider), QStringList { "2025/-1" });
    QScrollBar *bar = slider->strip()->horizontalScrollBar();
    // A chip takes 92 pixels of the strip, so the 2025 chip at index 4 comes to the left edge at
    // 368.
    EXPECT_EQ(bar->value(), 4 * 92);

    // A range marks nothing and scrolls nowhere.
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2025, 1, 10), localDateTime(2025, 6, 20));
    categoryDateProvider().setState(range);
    pumpEvents(5);
    EXPECT_TRUE(checkedChips(slider).isEmpty());
    EXPECT_EQ(bar->value(), 4 * 92);

    // Created after the two setState calls, so it counts just the changes made by tapping.
    QSignalSpy changes(&categoryDateProvider(), &CategoryDateProvider::changed);
    tap(slider->chip(5));
    pumpEvents(5);
    EXPECT_EQ(periodText(categoryDateProvider().state()), "2025/12");
    EXPECT_EQ(checkedChips(slider), QStringList { "2025/12" });
    EXPECT_EQ(bar->value(), 5 * 92);
    // December 2025 is already the state, so this second tap must leave the count at 1.
    tap(slider->chip(5));
    EXPECT_EQ(changes.count(), 1) << "the chip already selected changes nothing";

    // Keys: Right moves on, Page Down jumps to the next year chip, Enter taps.
    slider->chip(1)->setFocus();
    press(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), slider->chip(2));
    // From February 2026 at index 2 the jump passes January and lands on the 2025 chip at index 4.
    press(focused(), Qt::Key_PageDown);
    EXPECT_EQ(focused(), slider->chip(4));
    press(focused(), Qt::Key_Return);
    EXPECT_EQ(periodText(categoryDateProvider().state()), "2025/-1");
}

TEST_F(PeriodControlsTest, RangeYearSwitchPagesFiveYearsInsideItsBounds)
{
    // Pairs hold the first and last year of the page shown after a tap.
    QList<std::pair<int, int>> reported;
    auto *w = place(new RangeYearSwitchWidget(
        [&](Pair<int, int> p) { reported << std::pair(p.first, p.second); }, -1, 2026));
    EXPECT_EQ(w->title(), "2022-2026");
    EXPECT_TRUE(reported.isEmpty()) << "nothing is reported at start";
    EXPECT_TRUE(w->leftButton()->isEnabled());
    // The page already ends at the maximum, 2026, so there is nowhere to go on the right.
    EXPECT_FALSE(w->rightButton()->isEnabled());
    tap(w->leftButton());
    EXPECT_EQ(w->title(), "2017-2021");
    EXPECT_TRUE(w->rightButton()->isEnabled());
    tap(w->rightButton());
    EXPECT_EQ(w->title(), "2022-2026");
    EXPECT_EQ(reported, (QList<std::pair<int, int>> { { 2017, 2021 }, { 2022, 2026 } }));

    w->setFocus();
    // Page Up and Left do the same: two steps of five years lead from 2022-2026 to 2012-2016.
    press(w, Qt::Key_PageUp);
    press(w, Qt::Key_Left);
    EXPECT_EQ(w->title(), "2012-2016");
    press(w, Qt::Key_Right);
    EXPECT_EQ(w->title(), "2017-2021");

    // Cut at the maximum to a single year.
    auto *cut = place(new RangeYearSwitchWidget([](Pair<int, int>) {}, -1, 2022));
    // With 2022 as the last year allowed, a page starting there has one year, so the title has no
    // dash.
    tap(cut->rightButton());
    EXPECT_EQ(cut->title(), "2022");
    EXPECT_FALSE(cut->rightButton()->isEnabled());
}

TEST_F(PeriodControlsTest, ArrowButtonTaps)
{
    int taps = 0;
    // True asks for the left arrow, as the object name confirms.
    auto *left = place(new MonthSwitchArrowButton(true, [&] { ++taps; }));
    EXPECT_EQ(left->objectName(), "month_switch_left");
    EXPECT_EQ(left->sizeHint(), QSize(24 + 16, 24 + 8));
    tap(left);
    left->setFocus();
    press(left, Qt::Key_Return);
    // One from the tap and one from Return, both through the same callback.
    EXPECT_EQ(taps, 2);
}

} // namespace
