#include "ui/utils/date_picker_sheet_v2.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/kit_fixture.h"

#include "ui/widget/datepicker/number_wheel.h"

namespace {
class DatePickerSheetV2Test : public KitFixture {
protected:
    void TearDown() override
    {
        setDatePickerFactory({});
        KitFixture::TearDown();
    }
};
} // namespace

TEST_F(DatePickerSheetV2Test, ConfirmPassesTheWheelsDateAndCancelPassesNothing)
{
    std::function<void(const QDateTime &)> move;
    setDatePickerFactory([&move](const QDateTime &, std::function<void(const QDateTime &)> onChanged) {
        move = onChanged;
        return new QWidget();
    });
    const QDateTime initial(QDate(2024, 3, 5), QTime(9, 5));
    QList<QDateTime> got;
    auto untouched = showCupertinoDatePickerV2(home, initial, [&got](const QDateTime &d) { got << d; });
    EXPECT_EQ(find("dv_bottom_sheet_close_button"), nullptr);
    EXPECT_EQ(find("date_picker_cancel")->accessibleName(), "Cancel");
    tap(find("date_picker_confirm"));
    awaitTask(std::move(untouched));
    EXPECT_EQ(got, QList<QDateTime>({ initial }));

    auto moved = showCupertinoDatePickerV2(home, initial, [&got](const QDateTime &d) { got << d; });
    move(initial.addDays(3));
    tap(find("date_picker_confirm"));
    awaitTask(std::move(moved));
    EXPECT_EQ(got.last(), initial.addDays(3));

    auto cancelled = showCupertinoDatePickerV2(home, initial, [&got](const QDateTime &d) { got << d; });
    tap(find("date_picker_cancel"));
    awaitTask(std::move(cancelled));
    EXPECT_EQ(got.size(), 2);
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 0);
}

TEST_F(DatePickerSheetV2Test, DefaultWheelsPickADateByKeys)
{
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    const QDateTime initial(QDate(2025, 1, 31), QTime(9, 5));
    QList<QDateTime> got;
    auto task = showCupertinoDatePickerV2(home, initial, [&got](const QDateTime &d) { got << d; });
    pumpEvents(20);
    auto *month = find<NumberWheel>("date_picker_month");
    ASSERT_NE(month, nullptr) << "the year, month and day wheels";
    EXPECT_TRUE(month->mouseDragEnabled());
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Down);
    tap(find("date_picker_confirm"));
    awaitTask(std::move(task));
    EXPECT_EQ(got, QList<QDateTime>({ QDateTime(QDate(2025, 2, 28), QTime(9, 5)) }));
}
