/*
 * Checks the dialogs on a navigation stack: size limits, default content, and the order in which
 * closing and callbacks happen. Stack depth is the main measure, with 1 for the home page alone
 * and 2 for a dialog above it. Dialogs with a task are closed first and then awaited, since the
 * wait would otherwise have nothing to end it.
 */
#include "ui/v2/kit_fixture.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/dovane_dialog.h"

#include <QLabel>

namespace {
class DialogReactTest : public KitFixture { };
} // namespace

TEST_F(DialogReactTest, BodyLimitsFollowTheWindow)
{
    struct Case {
        QSizeF window;
        double width;
        std::optional<double> height;
    };
    // A window 500 wide gives 300, three fifths of it, but 1200 gives 600 and not 720, so that
    // share stops applying to wide windows. A window height of 0 gives no height limit at all, not
    // a limit of 0.
    const Case cases[]
        = { { { 500, 800 }, 300, 600 }, { { 1200, 800 }, 600, 600 }, { { 1200, 0 }, 600, std::nullopt } };
    for (const auto &c : cases) {
        const DialogReactLimits l = dialogReactLimits(c.window);
        EXPECT_EQ(l.maxWidth, c.width);
        EXPECT_EQ(l.maxHeight, c.height);
    }
    EXPECT_EQ(dialogReactInsetPadding({ 375, 700 }), QMargins(24, 24, 24, 24));
    // Only the side margins widen with the window, from 24 to 40; top and bottom stay at 24.
    EXPECT_EQ(dialogReactInsetPadding({ 800, 700 }), QMargins(40, 24, 40, 24));
}

TEST_F(DialogReactTest, DefaultTitleAndButtonsAsFlagsSay)
{
    struct Case {
        bool withCancel, withAction;
        bool cancelShown, actionShown;
    };
    for (const Case c : { Case { true, true, true, true }, Case { false, true, false, true },
             Case { false, false, false, false } }) {
        DVDialogReact::Options o;
        o.message = QStringLiteral("m");
        o.withCancel = c.withCancel;
        o.withAction = c.withAction;
        DVDialogReact d(o);
        // No title was set, so the default is expected whatever the buttons are.
        EXPECT_EQ(d.findChild<QLabel *>("dv_dialog_title")->text(), "Tips");
        EXPECT_EQ(d.findChild<QWidget *>("dv_dialog_cancel_button") != nullptr, c.cancelShown);
        EXPECT_EQ(d.findChild<QWidget *>("dv_dialog_action_button") != nullptr, c.actionShown);
    }
}

TEST_F(DialogReactTest, ActionClosesTheDialogBeforeItsCallback)
{
    // The start value -1 is no possible depth, so it shows if the callback never ran.
    int depthSeen = -1, cancels = 0;
    DVDialogReact::Options o;
    o.onAction = [&] { depthSeen = nav->depth(); };
    o.onCancel = [&] { ++cancels; };
    auto task = showDialogReact(home, new DVDialogReact(o));
    tap(find("dv_dialog_action_button"));
    // Depth 1 inside the callback means the dialog had already left the stack, so an action may
    // open another page at once.
    EXPECT_EQ(depthSeen, 1);
    awaitTask(std::move(task));

    auto second = showDialogReact(home, new DVDialogReact(o));
    tapScrim(); // the standard route here is not closed by the barrier
    EXPECT_EQ(nav->depth(), 2);
    tap(find("dv_dialog_cancel_button"));
    EXPECT_EQ(cancels, 1);
    awaitTask(std::move(second));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(DialogReactTest, LoadingDialogClosesOnFirstTapAndReportsOnce)
{
    int dismissed = 0;
    Route *route = showLoadingDialog(home, [&dismissed] { ++dismissed; });
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(nav->top(), route);
    tapScrim();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(dismissed, 1);

    // With false as the last argument, taps outside, taps on the dialog and Escape all leave it
    // open.
    showLoadingDialog(
        home, [&dismissed] { ++dismissed; }, false);
    tapScrim();
    tap(find("loading_dialog"));
    QTest::keyClick(nav->top(), Qt::Key_Escape);
    EXPECT_EQ(nav->depth(), 2);
    // The caller closes it after its work.
    nav->pop();
    // The count stays at 1 from the first dialog: closing by the caller is not reported as a
    // dismissal.
    EXPECT_EQ(dismissed, 1);
}

TEST_F(DialogReactTest, SimpleOptionDialogRunsOptionsAndItsCancelRow)
{
    int edits = 0;
    QList<DVSimpleDialogOption *> options { new DVSimpleDialogOption(
        "Edit", [&edits] { ++edits; }, true) };
    auto task = showSimpleOptionDialog(home, "Tag", options);
    tap(options.first());
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(nav->depth(), 2); // options do not close by themselves
    tap(find("dv_simple_dialog_cancel"));
    awaitTask(std::move(task));
    EXPECT_EQ(nav->depth(), 1);

    // On a stack that cannot pop, the cancel row does nothing.
    DVSimpleDialogOptionCancel cancel;
    // The row lives on the stack but has a parent. It is destroyed first, at the end of the test,
    // and leaves its parent's child list, so it is not deleted twice.
    cancel.setParent(home);
    cancel.show();
    tap(&cancel);
    EXPECT_EQ(nav->depth(), 1);
}
