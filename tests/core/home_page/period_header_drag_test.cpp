/*
 * Checks the sideways drag on a period header that moves to the previous or next month or year. A
 * drag goes through start, update and end: start fixes the side, update adds movement, and end
 * gives the new period or nothing. Progress and shift follow the movement in between, for drawing
 * the arrow.
 */
#include "core/home_page/period_header_drag.h"

#include <gtest/gtest.h>

namespace {

// An empty want means the period stays, and a month of -1 marks a year period.
struct DragCase {
    const char *name;
    DateFilter period;
    double startX;
    double dx; // one move
    std::optional<std::pair<int, int>> want; // year, month of the new period
};

// The threshold of 60 is included: 59 does nothing and 60 moves. Steps carry over the year, so
// January 2024 goes back to December 2023.
TEST(PeriodHeaderDragTest, DragsMoveMonthAndYearPeriodsPastTheThreshold)
{
    const double w = 400; // zones: [0, 200] and [200, 400]
    const DragCase cases[] = {
        { "59 from the left stays", DateFilter::create(2024, 3), 10, 59, std::nullopt },
        { "60 from the left goes back", DateFilter::create(2024, 3), 10, 60, std::pair(2024, 2) },
        { "January back is December", DateFilter::create(2024, 1), 10, 80, std::pair(2023, 12) },
        { "from the right goes forward", DateFilter::create(2024, 12), 390, -60, std::pair(2025, 1) },
        { "left zone moved outward", DateFilter::create(2024, 3), 10, -100, std::nullopt },
        { "year back", DateFilter::newYearFilter(2024), 10, 60, std::pair(2023, -1) },
        { "year forward", DateFilter::newYearFilter(2024), 390, -61, std::pair(2025, -1) },
        { "all time never moves", DateFilter(), 10, 100, std::nullopt },
    };
    for (const DragCase &c : cases) {
        PeriodHeaderDrag drag;
        drag.start(c.startX, w, c.period);
        drag.update(c.dx, c.period);
        const auto next = drag.end(c.period);
        ASSERT_EQ(next.has_value(), c.want.has_value()) << c.name;
        if (next) {
            EXPECT_EQ(next->year, c.want->first) << c.name;
            EXPECT_EQ(next->month, c.want->second) << c.name;
        }
        // Ending has to reset the state whether or not the period moved.
        EXPECT_FALSE(drag.dragging()) << c.name;
        EXPECT_EQ(drag.progress(), 0) << c.name;
    }
}

TEST(PeriodHeaderDragTest, ArrowFollowsTheDragAndStopsAtFullShift)
{
    PeriodHeaderDrag drag;
    const DateFilter march = DateFilter::create(2024, 3);
    ASSERT_TRUE(drag.start(5, 400, march));
    EXPECT_TRUE(drag.fromLeft());
    drag.update(30, march);
    // 30 is half of the 60 needed, so the arrow shifts by half of its full 24.
    EXPECT_DOUBLE_EQ(drag.progress(), 0.5);
    EXPECT_DOUBLE_EQ(drag.shift(), 12);
    drag.update(60, march);
    EXPECT_DOUBLE_EQ(drag.progress(), 1);
    EXPECT_DOUBLE_EQ(drag.shift(), 24);
    drag.update(-200, march); // back past the start: outward, no arrow
    EXPECT_EQ(drag.progress(), 0);
    drag.cancel();
    EXPECT_FALSE(drag.dragging());

    // A range period starts no drag at all.
    DateFilter range;
    range.setTimeRangeFilter(QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 9), QTime()));
    EXPECT_FALSE(drag.start(5, 400, range));
}

TEST(PeriodHeaderDragTest, EdgeZonesAreHalfTheWidthButAtLeast24)
{
    EXPECT_EQ(PeriodHeaderDrag::zoneWidth(400), 200);
    EXPECT_EQ(PeriodHeaderDrag::zoneWidth(30), 24);
    // Half of 30 is 15, so the minimum of 24 applies, but a width of 10 caps the zone at 10. A
    // negative width gives the minimum.
    EXPECT_EQ(PeriodHeaderDrag::zoneWidth(10), 10);
    EXPECT_EQ(PeriodHeaderDrag::zoneWidth(-1), 24);
}

} // namespace
