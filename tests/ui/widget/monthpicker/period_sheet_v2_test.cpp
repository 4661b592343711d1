/*
 * Runs the month and year picker sheet in a window under a fixed clock of 14 March 2026. Each test
 * opens the sheet above the home page, drives it with taps or keys, and then looks at what it
 * reported and whether it has gone. Reports pass through the callback given to
 * showYMonthYearPickerV2 and land in one string list, while page depth tells open (2) from closed
 * (1). Events must be pumped after opening and after closing, before either is checked.
 */
#include "ui/base/icon_pixmap_cache.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"
#include "ui/widget/monthpicker/dv_year_picker.h"
#include "ui/widget/monthpicker/picker_row.h"
#include "ui/widget/monthpicker/picker_test_env.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Holds one open sheet at a time, together with the task that shows it and the periods it has
// reported.
class PeriodSheetV2Test : public PeriodPickerFixture {
protected:
    // Returns void because the ASSERT macros leave the function they stand in with a plain return.
    // Home must be the only page beforehand, or the depth check fails.
    void open(DateFilter initial, YMonthYearPickerV2Options o = {})
    {
        fireAndForgetSheet(std::move(initial), o);
        pumpEvents(5);
        ASSERT_EQ(nav->depth(), 2);
        // The lookup goes by object name as a plain QWidget, so the cast relies on that name
        // belonging to this type alone.
        sheet = static_cast<DVYMonthYearPickerV2 *>(
            nav->top()->findChild<QWidget *>("dv_y_month_year_picker_v2"));
        ASSERT_NE(sheet, nullptr);
    }
    // Keeps the task instead of awaiting it, so that the test can act while the sheet is open. A
    // second call replaces the task held before.
    void fireAndForgetSheet(DateFilter initial, YMonthYearPickerV2Options o)
    {
        running = std::make_unique<QCoro::Task<>>(showYMonthYearPickerV2(
            home, std::move(initial), [this](const DateFilter &f) { picked << periodText(f); }, o));
    }
    template<typename T = DVTappable> T *find(const QString &name) const
    {
        return sheet->findChild<T *>(name);
    }
    // A control that isn't there counts as unmarked, so a wrong name fails the expectation instead
    // of dereferencing null.
    bool marked(const QString &name) const
    {
        auto *c = find(name);
        return c && c->isChecked();
    }
    bool closed() const { return nav->depth() == 1; }

    std::unique_ptr<QCoro::Task<>> running;
    // Turns null by itself once the sheet widget is destroyed.
    QPointer<DVYMonthYearPickerV2> sheet;
    QStringList picked;
};

TEST_F(PeriodSheetV2Test, AYearFilterWithoutTheDisplayModePicksAYear)
{
    YMonthYearPickerV2Options o;
    o.showDisplayMode = false;
    open(DateFilter::newYearFilter(2024), o);
    EXPECT_EQ(find<QWidget>("display_mode_card"), nullptr);
    EXPECT_EQ(sheet->bodyHeight(), 210);
    ASSERT_NE(sheet->yearPicker(), nullptr);
    // The year grid ends with ten years after this one.
    EXPECT_EQ(sheet->yearPicker()->years().front(), 2036);
    EXPECT_TRUE(marked("year_item_2024"));
    tap(find("year_item_2019"));
    pumpEvents(5);
    // The reported year filter has month -1, which periodText prints as it is.
    EXPECT_EQ(picked, QStringList { "2019/-1" });
    EXPECT_TRUE(closed());
}

TEST_F(PeriodSheetV2Test, YearChipsBrowseAndAMonthTapCloses)
{
    open(DateFilter::create(2026, 3));
    EXPECT_NE(find<QWidget>("display_mode_card"), nullptr);
    EXPECT_EQ(sheet->bodyHeight(), 256);
    EXPECT_TRUE(marked("mode_tile_month"));
    // 2036 down to 1990.
    const auto chips = sheet->yearStrip()->widget()->findChildren<DVTappable *>();
    // Both ends count: 2036 - 1990 + 1 = 47.
    EXPECT_EQ(chips.size(), 47);
    EXPECT_TRUE(marked("year_chip_2026"));
    EXPECT_TRUE(marked("month_button_3"));
    // Ten chips, 2036 to 2027, stand before 2026. That gives 10 * 42 + 160 = 580, capped because a
    // scroll bar can't go past its maximum.
    EXPECT_EQ(sheet->yearStrip()->horizontalScrollBar()->value(),
        std::min(10 * 42 + 160, sheet->yearStrip()->horizontalScrollBar()->maximum()));

    // A year chip changes only the pending period and keeps month 3. The single entry in picked at
    // the end shows that this tap reported nothing.
    tap(find("year_chip_2023"));
    EXPECT_FALSE(closed());
    EXPECT_TRUE(marked("year_chip_2023"));
    EXPECT_TRUE(marked("month_button_3"));
    EXPECT_EQ(periodText(sheet->model().pending()), "2023/3");
    tap(find("month_button_5"));
    pumpEvents(5);
    EXPECT_EQ(picked, QStringList { "2023/5" });
    EXPECT_TRUE(closed());
}

TEST_F(PeriodSheetV2Test, KeysBrowseTheStripAndPickAMonth)
{
    open(DateFilter::create(2026, 3));
    find("year_chip_2026")->setFocus();
    // The strip runs from late to early years, so Right leads from 2026 to 2025.
    press(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), find("year_chip_2025"));
    press(focused(), Qt::Key_PageDown);
    EXPECT_EQ(sheet->model().monthYear(), 2025);
    // Down enters the months at the chosen one, 3. Right then gives 4, and Down adds a row of four
    // to reach 8.
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), find("month_button_3"));
    press(focused(), Qt::Key_Right);
    press(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), find("month_button_8"));
    press(focused(), Qt::Key_Return);
    pumpEvents(5);
    EXPECT_EQ(picked, QStringList { "2025/8" });
    EXPECT_TRUE(closed());
}

TEST_F(PeriodSheetV2Test, ModeTilesSwitchTheBodyAndEscReportsNothing)
{
    open(DateFilter::create(2026, 3));
    find("mode_tile_month")->setFocus();
    press(focused(), Qt::Key_Right);
    EXPECT_EQ(focused(), find("mode_tile_year"));
    press(focused(), Qt::Key_Space);
    pumpEvents(1);
    EXPECT_TRUE(marked("mode_tile_year"));
    ASSERT_NE(sheet->yearPicker(), nullptr);
    EXPECT_TRUE(marked("year_item_2026"));
    tap(find("mode_tile_all"));
    pumpEvents(1);
    EXPECT_NE(find<QWidget>("all_confirm_button"), nullptr);
    // Nothing may hold the focus after the body was swapped, and a key click needs a widget, so
    // the top page stands in.
    QTest::keyClick(focused() ? focused() : nav->top(), Qt::Key_Escape);
    pumpEvents(5);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(PeriodSheetV2Test, TheAllTimePictureFollowsAThemeSwitch)
{
    open(DateFilter::create(2026, 3));
    tap(find("mode_tile_all"));
    pumpEvents(1);
    auto *tips = find<QWidget>("all_tips");
    ASSERT_NE(tips, nullptr);
    auto *picture = tips->findChild<QLabel *>();
    ASSERT_NE(picture, nullptr);
    const auto drawing = [](bool dark) {
        return IconPixmapCache::instance().icon(EmptyListHintWidget::pictureFor(true, dark), QSize(120, 120));
    };
    ThemeState::instance().setThemeId(kThemeIdLight);
    // QPixmap has no equality operator, hence the images. The label found before the switch is
    // read again, so the sheet has to redraw it in place.
    EXPECT_EQ(picture->pixmap().toImage(), drawing(false));
    ThemeState::instance().setThemeId(kThemeIdDark);
    EXPECT_EQ(picture->pixmap().toImage(), drawing(true)) << "the light drawing stays on the dark sheet";
    // The theme belongs to a process-wide instance, so light is put back for whatever runs next.
    ThemeState::instance().setThemeId(kThemeIdLight);
}

TEST_F(PeriodSheetV2Test, TheMonthStartRowShowsTheBooksStartDay)
{
    struct Case {
        std::optional<QString> range;
        const char *day;
    } cases[] = { { "m5", "05" }, { std::nullopt, "01" } };
    YMonthYearPickerV2Options o;
    o.showRangeConfig = true;
    for (const Case &c : cases) {
        BookManager::resetForTest();
        holdBook(c.range);
        open(DateFilter::create(2026, 3), o);
        auto *row = find<PickerRow>("month_start_row");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value(), c.day);
        // Brings the depth back to 1, which the next open() counts on.
        nav->pop();
        pumpEvents(5);
    }
    // The row leaves the sheet for the book editor.
    open(DateFilter::create(2026, 3), o);
    tap(find("month_start_row"));
    pumpEvents(5);
    // Still 2 pages: the editor has taken the place of the sheet instead of lying on top of it.
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->top()->name(), "BookSubmitPage");
    EXPECT_TRUE(picked.isEmpty());
}

} // namespace
