/*
 * Drives drag-to-dismiss on a bottom sheet with synthetic mouse events. The rule for a release is
 * checked alone first, as a function of progress and velocity, then through the navigator: open()
 * pushes a sheet and drag() presses, moves and lets go on one of its widgets. Progress is 1 when
 * the sheet is fully shown and falls as the panel goes down. The outcome is read from the top
 * route, its progress and the count of visible sheets.
 */
#include "ui/navigator/sheet_drag.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/kit_fixture.h"

namespace {
class SheetDragTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The count is not held by the fixture, so a value left by an earlier test would upset the
        // expected 0 and 1.
        visibleSheetV2CountProvider().resetForTest();
    }

    // Opens a sheet frame with a plain 200-high body through the navigator.
    Route *open()
    {
        // The task is kept and not awaited, because open() has to return while the sheet is still
        // up.
        pending.emplace_back(showSheetV2(home, [] {
            DVBottomSheetV2::Options o;
            o.title = QStringLiteral("Pick");
            auto *body = new QWidget();
            body->setObjectName("sheet_body");
            body->setMinimumHeight(200);
            o.child = body;
            return new DVBottomSheetV2(o);
        }));
        pumpEvents(1);
        return nav->top();
    }

    // Presses `w`, moves the pointer down by `distance` in `steps` equal
    // moves `stepMs` apart, and lets go `releaseMs` after the last one. The
    // points are fixed on the screen: `w` itself moves with the sheet.
    void drag(QWidget *w, int distance, int steps, int stepMs, int releaseMs)
    {
        const QPoint start = w->mapToGlobal(w->rect().center());
        QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(start));
        // Multiplying before dividing makes the last move land on the full distance: 40 in 3 steps
        // gives 13, 26 and 40.
        for (int i = 1; i <= steps; ++i)
            moveTo(w, start + QPoint(0, distance * i / steps), stepMs);
        // The release is at the point of the last move, so releaseMs adds time without movement
        // and a long one lets a fling die down.
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(start + QPoint(0, distance)), releaseMs);
        pumpEvents(1);
    }
    static void moveTo(QWidget *w, QPoint global, int delayMs)
    {
        QTest::mouseMove(w, w->mapFromGlobal(global), delayMs);
    }

    std::vector<QCoro::Task<QVariant>> pending;
};
} // namespace

TEST(SheetDragRule, AFlingDownOrMoreThanHalfTheHeightCloses)
{
    struct Case {
        double progress;
        double velocity;
        bool closes;
    };
    // Both limits are exclusive: 701 closes and 700 does not, 0.49 closes and 0.5 does not. An
    // upward velocity does not save a sheet that is already below half.
    const Case cases[] = {
        { 0.9, 701, true },
        { 0.9, 700, false },
        { 0.49, 0, true },
        { 0.5, 0, false },
        { 0.3, -2000, true },
        { 0.95, -2000, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetDrag::closesOnRelease(c.progress, c.velocity), c.closes)
            << c.progress << " " << c.velocity;
}

TEST_F(SheetDragTest, ReleaseDecidesBetweenDismissingAndSpringingBack)
{
    struct Case {
        const char *what;
        bool dismissible;
        double fraction; // of the panel height
        int steps;
        int stepMs;
        int releaseMs;
        bool closes;
    };
    // With a panel 300 high, 0.2 is 60: in three 10 ms moves that is about 2000 per second, past
    // the limit of 700, while in 100 ms moves it is about 200. A fraction of 0.7 leaves progress
    // at 0.3, so distance alone closes the sheet.
    const Case cases[] = {
        { "quick short fling", true, 0.2, 3, 10, 1, true },
        { "slow short drag", true, 0.2, 3, 100, 60, false },
        { "slow drag past half", true, 0.7, 10, 100, 60, true },
        { "fling that stopped before release", true, 0.3, 3, 10, 80, false },
        { "fling on a sheet that may not be dismissed", false, 0.2, 3, 10, 1, false },
        { "drag past half on a sheet that may not be dismissed", false, 0.7, 10, 100, 60, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Route *route = open();
        ASSERT_EQ(route->kind(), RouteKind::Sheet);
        route->setBarrierDismissible(c.dismissible);
        // Read before the drag, since panelRect() moves with the sheet.
        const int height = route->panelRect().height();
        const int shownTop = route->panelRect().top();
        drag(find<QWidget>("sheet_body"), int(height * c.fraction), c.steps, c.stepMs, c.releaseMs);
        if (c.closes) {
            // The route may be deleted once closed, so its address is compared and nothing is read
            // through it.
            EXPECT_NE(nav->top(), route);
            EXPECT_EQ(visibleSheetV2CountProvider().state(), 0);
        } else {
            ASSERT_EQ(nav->top(), route);
            EXPECT_DOUBLE_EQ(route->progress(), 1.0);
            EXPECT_EQ(route->panelRect().top(), shownTop);
            nav->pop();
        }
        pumpEvents(1);
    }
}

TEST_F(SheetDragTest, ThePanelFollowsThePointerWhileDragging)
{
    Route *route = open();
    const int height = route->panelRect().height();
    const int shownTop = route->panelRect().top();
    QWidget *body = find<QWidget>("sheet_body");
    const QPoint start = body->mapToGlobal(body->rect().center());
    QTest::mousePress(body, Qt::LeftButton, {}, body->mapFromGlobal(start));
    moveTo(body, start + QPoint(0, height / 4), 100);
    EXPECT_NEAR(route->progress(), 0.75, 0.01);
    // One pixel of tolerance covers the rounding of a quarter of the height.
    EXPECT_NEAR(route->panelRect().top(), shownTop + height / 4, 1);
    // Back above the starting point: the sheet does not rise past fully shown.
    moveTo(body, start - QPoint(0, 40), 100);
    EXPECT_DOUBLE_EQ(route->progress(), 1.0);
    QTest::mouseRelease(body, Qt::LeftButton, {}, body->mapFromGlobal(start - QPoint(0, 40)), 100);
    EXPECT_EQ(nav->top(), route);
}

TEST_F(SheetDragTest, ADragFromTheCloseButtonDoesNotTapIt)
{
    Route *route = open();
    auto *close = find<QWidget>("dv_bottom_sheet_close_button");
    ASSERT_NE(close, nullptr);
    // Down far enough to drag, then back: the release lands on the button.
    const QPoint centre = close->mapToGlobal(close->rect().center());
    QTest::mousePress(close, Qt::LeftButton, {}, close->mapFromGlobal(centre));
    moveTo(close, centre + QPoint(0, 40), 100);
    moveTo(close, centre, 100);
    // The pointer ends where it began, so the sheet is fully shown again and neither limit is met.
    // If the route were gone now, the button would have taken the release as a click.
    QTest::mouseRelease(close, Qt::LeftButton, {}, close->mapFromGlobal(centre), 60);
    pumpEvents(1);
    EXPECT_EQ(nav->top(), route);
    EXPECT_EQ(visibleSheetV2CountProvider().state(), 1);
    // A plain tap still closes it.
    tap(close);
    pumpEvents(1);
    EXPECT_NE(nav->top(), route);
}

TEST_F(SheetDragTest, ARouteThatRefusesToPopSpringsBack)
{
    Route *route = open();
    route->setWillPop([] { return false; });
    // Seven tenths down would close the sheet by distance, so what keeps it open is the refusal.
    drag(find<QWidget>("sheet_body"), route->panelRect().height() * 7 / 10, 10, 100, 60);
    ASSERT_EQ(nav->top(), route);
    EXPECT_DOUBLE_EQ(route->progress(), 1.0);
    route->setWillPop({});
    nav->pop();
}

TEST_F(SheetDragTest, UpwardMovesAndDialogsAreNotDragged)
{
    Route *route = open();
    QWidget *body = find<QWidget>("sheet_body");
    const QPoint start = body->mapToGlobal(body->rect().center());
    QTest::mousePress(body, Qt::LeftButton, {}, body->mapFromGlobal(start));
    // The first move decides: after 30 up, even the fast 150 down that follows must leave the
    // sheet alone.
    moveTo(body, start - QPoint(0, 30), 10);
    // Turning down after going up first is not a dismissing drag.
    moveTo(body, start + QPoint(0, 150), 10);
    QTest::mouseRelease(body, Qt::LeftButton, {}, body->mapFromGlobal(start + QPoint(0, 150)), 1);
    EXPECT_EQ(nav->top(), route);
    EXPECT_DOUBLE_EQ(route->progress(), 1.0);
    nav->pop();
    pumpEvents(1);

    auto *content = new QWidget();
    content->setMinimumSize(200, 200);
    content->setObjectName("dialog_body");
    auto *dialog = nav->push(new Route(RouteKind::Dialog, "dialog", content));
    // 100 in about 30 ms would be a fling on a sheet; the route's kind is what makes the
    // difference.
    drag(content, 100, 3, 10, 1);
    EXPECT_EQ(nav->top(), dialog);
    nav->pop();
}
