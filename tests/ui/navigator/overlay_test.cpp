/*
 * Pushes overlays on a live navigator and checks what comes out: the route's kind, whether it may
 * be dismissed and whether its panel is painted, given an overlay kind and the caller's options.
 * It also covers content that finds no navigator, and the window width that puts a sheet's content
 * in a dialog frame. Cases share one navigator, so a route is taken off before the next is pushed.
 */
#include "ui/base/ui_base.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/dialog/dv_dialog_react.h"

#include <QImage>

namespace {
class OverlayTest : public KitFixture { };
} // namespace

TEST_F(OverlayTest, EachKindTakesItsDefaultsAndTheCallerMayOverrideThem)
{
    struct Case {
        OverlayKind kind;
        OverlayOptions options;
        RouteKind routeKind;
        bool dismissible;
        bool panelPainted;
    };
    OverlayOptions keep;
    keep.dismissible = false;
    OverlayOptions selfPainted;
    selfPainted.contentPaintsPanel = true;
    const Case cases[] = {
        { OverlayKind::Sheet, {}, RouteKind::Sheet, true, true },
        { OverlayKind::Dialog, {}, RouteKind::Dialog, true, true },
        { OverlayKind::Loading, {}, RouteKind::Loading, false, false },
        { OverlayKind::Dialog, keep, RouteKind::Dialog, false, true },
        { OverlayKind::Sheet, selfPainted, RouteKind::Sheet, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto *content = new QWidget();
        content->setMinimumSize(200, 120);
        Route *route = pushOverlay(home, c.kind, content, c.options);
        ASSERT_NE(route, nullptr);
        pumpEvents(1);
        EXPECT_EQ(route->kind(), c.routeKind);
        EXPECT_EQ(route->barrierDismissible(), c.dismissible);
        // The panel is drawn from the kind's theme role, or not at all.
        QImage img(route->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it needs a known start before anything is drawn
        // on it.
        img.fill(Qt::black);
        content->hide(); // look at the panel behind the content
        route->render(&img);
        const QPoint centre = route->panelRect().center();
        // Loading paints no panel; it is compared with the dialog colour and has to differ from
        // it.
        const QColor panel = currentTheme().color(
            c.kind == OverlayKind::Sheet ? ColorRole::BottomSheet : ColorRole::DialogBackground);
        if (c.panelPainted)
            EXPECT_EQ(img.pixelColor(centre), panel);
        else
            EXPECT_NE(img.pixelColor(centre), panel);
        nav->removeRoute(route);
        pumpEvents(5);
    }
}

TEST_F(OverlayTest, WithoutANavigatorTheContentIsDeleted)
{
    QWidget lonely;
    // The QPointer turns null when the widget is destroyed, which makes the deletion visible
    // without touching freed memory.
    QPointer<QWidget> content = new QWidget();
    EXPECT_EQ(pushOverlay(&lonely, OverlayKind::Dialog, content), nullptr);
    EXPECT_TRUE(content.isNull());
}

TEST_F(OverlayTest, OnWideWindowsShowSheetWrapsItsContentInTheDialogFrame)
{
    struct Case {
        QSize window;
        bool framed;
    };
    // 1200 is wide enough for the frame and 800 is not; the exact limit between them is not pinned
    // here.
    const Case cases[] = { { { 1200, 700 }, true }, { { 800, 700 }, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.width());
        resizeWindow(c.window);
        auto *content = new QWidget();
        content->setMinimumSize(200, 100);
        auto task = showSheet(home, content);
        pumpEvents(1);
        Route *top = nav->top();
        auto *frame = dynamic_cast<DVDialogReact *>(top->content());
        EXPECT_EQ(frame != nullptr, c.framed);
        if (frame) {
            // The content is the frame's whole body, without padding.
            EXPECT_EQ(content->parentWidget(), frame);
            EXPECT_EQ(content->geometry().topLeft(), QPoint(0, 0));
        } else {
            EXPECT_EQ(top->content(), content);
        }
        // The pop comes before the wait, because the task belongs to a sheet that is still open.
        nav->pop();
        awaitTask(std::move(task));
    }
}
