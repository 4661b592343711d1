/*
 * Puts the kit's tappable controls through one common check and then looks at two special cases,
 * toggles and loading buttons. controls() is a table of builders, place() puts one built control
 * on the home page and finds it by its identifier, and the first test taps it by mouse and by key
 * while a counter records the taps. The counter belongs to the test and is passed as a pointer
 * into the control's callback, so it has to live as long as the control.
 */
#include "generated/l10n/s/common.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/fab_button.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/dv_checkbox_v2.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include <QAccessible>
#include <QVBoxLayout>

#include <functional>

namespace {
// One kit control, built on a page with a counter its tap raises.
struct ControlCase {
    // Serves as the object name for the lookup and as the trace label that tells which control
    // failed.
    const char *id;
    QString name;
    QAccessible::Role role;
    std::function<QWidget *(int *taps)> build;
};

class TappableTest : public KitFixture {
protected:
    // Returns the DVTappable whose object name is the identifier, or null if there is none. It is
    // searched below the home page, so it may be the built widget itself or one inside it.
    DVTappable *place(const ControlCase &c, int *taps)
    {
        QWidget *w = c.build(taps);
        w->setParent(home);
        home->setLayout(new QVBoxLayout);
        home->layout()->addWidget(w);
        w->show();
        pumpEvents(1);
        auto *found = home->findChild<DVTappable *>(c.id);
        return found;
    }
};

// To cover a further control, add an entry whose identifier ends up as the object name. Some
// controls take it as an option or argument, others get it through setObjectName().
std::vector<ControlCase> controls()
{
    return {
        { "save_button", "Save", QAccessible::Button,
            [](int *t) {
                DVBtnV2::PrimaryOptions o;
                o.semanticsIdentifier = QStringLiteral("save_button");
                return DVBtnV2::primary(
                    "Save", [t] { ++*t; }, o);
            } },
        { "white_button", "Later", QAccessible::Button,
            [](int *t) {
                DVBtnV2::WhiteOptions o;
                o.semanticsIdentifier = QStringLiteral("white_button");
                return DVBtnV2::secondaryWhite(
                    "Later", [t] { ++*t; }, o);
            } },
        { "sync_switch", "Sync", QAccessible::CheckBox,
            [](int *t) {
                auto *s = new DVSwitchV2(
                    false, [t](bool) { ++*t; }, nullptr, QStringLiteral("sync_switch"));
                s->setSemanticsLabel("Sync");
                return s;
            } },
        { "pick_box", "Pick", QAccessible::CheckBox,
            [](int *t) {
                DVCheckBoxV2::Options o;
                o.onChanged = [t](bool) { ++*t; };
                o.semanticsIdentifier = QStringLiteral("pick_box");
                o.semanticsLabel = QStringLiteral("Pick");
                return new DVCheckBoxV2(o);
            } },
        { "dv_bottom_sheet_close_button", S::common_close(), QAccessible::Button,
            [](int *t) {
                // No identifier or label is set here, so the control must bring both itself.
                auto *b = new DVSheetCloseButton(sheetCloseButtonStyle(false, 17, {}));
                b->setOnTap([t] { ++*t; });
                return b;
            } },
        { "bar_button", "OK", QAccessible::Button,
            [](int *t) {
                auto *b = new DialogV2TextButton("OK", TextStyle {}, [t] { ++*t; });
                b->setObjectName("bar_button");
                return b;
            } },
        { "option_row", "Copy", QAccessible::Button,
            [](int *t) {
                auto *o = new DVSimpleDialogOption(
                    "Copy", [t] { ++*t; }, false);
                o->setObjectName("option_row");
                return o;
            } },
        { "fab_button", "Add", QAccessible::Button,
            [](int *t) { return new FabButton([t] { ++*t; }, {}, "Add"); } },
    };
}
} // namespace

TEST_F(TappableTest, EveryKitControlIsFoundByItsIdentifierAndTapsByMouseAndKey)
{
    for (const ControlCase &c : controls()) {
        SCOPED_TRACE(c.id);
        int taps = 0;
        DVTappable *w = place(c, &taps);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        // The policy is a set of bits, so the mask accepts any policy that includes reaching the
        // control by Tab.
        EXPECT_EQ(w->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        EXPECT_EQ(taps, 1);
        // A press that leaves the control before the release is no tap.
        QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
        // The release at (-20, -20) lies outside the control, so the count stays at 1.
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-20, -20));
        EXPECT_EQ(taps, 1);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_EQ(taps, 2);
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Enter);
        // The running count is 1 after the mouse, 2 after Space and 4 after Return and Enter.
        EXPECT_EQ(taps, 4);
        // Disabled, it neither taps nor lets the tap through.
        w->setEnabled(false);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QTest::keyClick(w, Qt::Key_Space);
        EXPECT_EQ(taps, 4);
        // The control goes first so the next lookup cannot find it, then the layout, because a
        // widget takes a new layout only when it has none.
        delete w;
        delete home->layout();
    }
}

TEST_F(TappableTest, ToggleControlsReportTheOppositeValueAndKeepTheCallersValue)
{
    QList<bool> got;
    // The callback records the wish and does not call setValue(), so the switch stays on and asks
    // for false both times.
    DVSwitchV2 sw(true, [&got](bool v) { got << v; });
    sw.resize(sw.sizeHint());
    sw.show();
    QTest::mouseClick(&sw, Qt::LeftButton);
    QTest::mouseClick(&sw, Qt::LeftButton);
    // The switch waits for its caller: both taps ask for "off".
    EXPECT_EQ(got, QList<bool>({ false, false }));
    EXPECT_TRUE(sw.value());
    sw.setValue(false);
    // Now that the caller has set it to off, a tap asks for true. The accessible state still reads
    // unchecked, as it follows the value and not the wish.
    QTest::keyClick(&sw, Qt::Key_Space);
    EXPECT_EQ(got.last(), true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&sw)->state().checked, 0);

    // Without a callback there is nobody to change the value, so the switch is disabled.
    DVSwitchV2 inert(true);
    EXPECT_FALSE(inert.isEnabled());
}

// The button sits inside a tappable row. A mouse event that a child ignores goes on to its parent
// in Qt, so a row count of 0 shows that the loading button consumed the click.
TEST_F(TappableTest, ALoadingButtonSwallowsTheTapAndTheRowBelowHearsNothing)
{
    int rowTaps = 0, taps = 0;
    auto *row = new DVTappable(home);
    row->setOnTap([&rowTaps] { ++rowTaps; });
    row->resize(300, 60);
    DVBtnV2::PrimaryOptions o;
    o.loading = true;
    auto *b = DVBtnV2::primary(
        "Save", [&taps] { ++taps; }, o);
    b->setParent(row);
    b->setGeometry(10, 10, 120, 42);
    row->show();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(rowTaps, 0);
}
