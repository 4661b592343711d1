/*
 * Checks option rows, list tiles, small buttons, switches and edit fields one widget at a time.
 * Widgets under test are mostly put into the home page's layout by place(), then clicked, typed
 * into or measured. The first test is driven by a table whose builders each create one control
 * wired to a tap counter, so that mouse and keyboard behaviour is checked alike for all of them.
 * The other tests look at what depends on the options: labels that are left out, paddings, text
 * rules and selection.
 */
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/button/bottom_sheet_close_button.h"
#include "ui/widget/button/dv_button_common.h"
#include "ui/widget/button/dv_colored_button.h"
#include "ui/widget/dv_listtile_long_trailing.h"
#include "ui/widget/dv_option_edittext.h"
#include "ui/widget/dv_option_group.h"
#include "ui/widget/dv_option_item.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/input_clear_button.h"
#include "ui/widget/listtile/dv_listtile.h"
#include "ui/widget/switch_button.h"

#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {
// One row or small button, built with a counter its action raises.
struct TapCase {
    // Has to equal the identifier that build gives its widget, because the test finds the control
    // by this name.
    const char *id;
    // How many taps a mouse click, Space and Return give together (0 for a
    // control that must ignore them).
    int expected;
    // The widget's action writes through the counter pointer, so the counter must outlive the
    // widget.
    std::function<QWidget *(int *taps)> build;
};

// Gives the home page a vertical layout, which place() needs for adding widgets.
class OptionRowsTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        home->setLayout(new QVBoxLayout);
    }
    // Adding to the layout makes home the parent, so home frees the widget unless the test deletes
    // it sooner. The pointer comes back with its own type, for use in the same expression.
    template<typename T> T *place(T *w)
    {
        home->layout()->addWidget(w);
        w->show();
        pumpEvents(1);
        return w;
    }
};

// To cover a new control, add an entry here: 3 if it acts on click, Space and Return, 0 if it must
// stay silent.
std::vector<TapCase> tapCases()
{
    // Makes a new label per call, since each row takes its own trailing widget. The builders
    // capture this lambda by value because they run after tapCases() has returned.
    auto label = [] { return new QLabel("value"); };
    return {
        { "option_item", 3,
            [label](int *t) {
                OptionItemOptions o;
                o.onTap = [t] { ++*t; };
                o.semanticsIdentifier = "option_item";
                return new OptionItem("Account", label(), o);
            } },
        { "option_item_plain", 0,
            [label](int *) {
                // Without onTap the row still carries its identifier, so it can be found and shown
                // to ignore input.
                OptionItemOptions o;
                o.semanticsIdentifier = "option_item_plain";
                return new OptionItem("Account", label(), o);
            } },
        { "process_button", 3,
            [](int *t) {
                ProcessButtonOptions o;
                o.onPressed = [t] { ++*t; };
                o.semanticsIdentifier = "process_button";
                return new ProcessButton("Save", o);
            } },
        { "process_button_busy", 0,
            [](int *t) {
                // The action is set here on purpose: only the processing flag can be what keeps
                // the count at 0.
                ProcessButtonOptions o;
                o.onPressed = [t] { ++*t; };
                o.processing = true;
                o.semanticsIdentifier = "process_button_busy";
                return new ProcessButton("Save", o);
            } },
        { "process_button_no_action", 0,
            [](int *) {
                // The counterpart of the busy case: nothing is processing, but there is no action
                // to run.
                ProcessButtonOptions o;
                o.semanticsIdentifier = "process_button_no_action";
                return new ProcessButton("Save", o);
            } },
        { "list_tile", 3,
            [label](int *t) {
                DVListTileOptions o;
                o.onTap = [t] { ++*t; };
                o.semanticsIdentifier = "list_tile";
                return new DVListTile("Language", label(), o);
            } },
        { "long_trailing", 3,
            [](int *t) {
                ListTileWithLongTrailingOptions o;
                o.trailingText = "A long account name that does not fit";
                o.onTap = [t] { ++*t; };
                o.semanticsIdentifier = "long_trailing";
                return new ListTileWithLongTrailing("Account", o);
            } },
        { "button_common", 3,
            [](int *t) {
                DVButtonCommonOptions o;
                o.onPressed = [t] { ++*t; };
                o.semanticsIdentifier = "button_common";
                return new DVButtonCommon("Go", o);
            } },
        { "button_common_disabled", 0,
            [](int *) {
                DVButtonCommonOptions o;
                o.semanticsIdentifier = "button_common_disabled";
                return new DVButtonCommon("Go", o);
            } },
        { "secondary_small", 3,
            [](int *t) {
                return DVSecondaryButton::small(
                    "Edit", [t] { ++*t; }, "secondary_small");
            } },
        { "alert_button", 3,
            [](int *t) {
                return new DVAlertButton(
                    "Delete", [t] { ++*t; }, false, "alert_button");
            } },
        { "sheet_close", 3, [](int *t) { return new BottomSheetCloseButton([t] { ++*t; }, "sheet_close"); } },
        { "row_switch", 3,
            [](int *t) {
                // The callback's new switch value is dropped; only the number of reports matters,
                // one for each of the three inputs.
                return new DVSwitchWidget(
                    false, [t](bool) { ++*t; }, "row_switch");
            } },
        { "row_switch_disabled", 0,
            [](int *) { return new DVSwitchWidget(true, {}, "row_switch_disabled"); } },
    };
}
} // namespace

TEST_F(OptionRowsTest, EachRowAndSmallButtonAnswersMouseAndKeysByItsIdentifier)
{
    for (const TapCase &c : tapCases()) {
        int taps = 0;
        QWidget *w = place(c.build(&taps));
        auto *found = home->findChild<DVTappable *>(c.id);
        ASSERT_NE(found, nullptr) << c.id;
        // The identifier must sit on the widget itself. A match on some inner child would pass the
        // lookup but fail here.
        EXPECT_EQ(found, w) << c.id;
        tap(found);
        // The click comes first, then both keys go straight to the control, so an active one ends
        // at 1 + 1 + 1 = 3.
        found->setFocus();
        QTest::keyClick(found, Qt::Key_Space);
        QTest::keyClick(found, Qt::Key_Return);
        EXPECT_EQ(taps, c.expected) << c.id;
        // Deleted within the round because its action points at this round's local counter.
        delete w;
    }
}

TEST_F(OptionRowsTest, AnOptionItemWithAnEmptySubtitleIsAsHighAsOneWithout)
{
    OptionItemOptions withEmpty;
    // An empty subtitle is set but has no text. It must get no label, or the row would grow by a
    // blank line.
    withEmpty.subTitle = "";
    auto *a = place(new OptionItem("Title", new QLabel("x"), withEmpty));
    auto *b = place(new OptionItem("Title", new QLabel("x")));
    EXPECT_EQ(a->subTitleLabel(), nullptr);
    EXPECT_EQ(a->sizeHint().height(), b->sizeHint().height());
    OptionItemOptions withSub;
    withSub.subTitle = "second line";
    auto *c = place(new OptionItem("Title", new QLabel("x"), withSub));
    EXPECT_GT(c->sizeHint().height(), b->sizeHint().height());
}

TEST_F(OptionRowsTest, ListTilePaddingFollowsTheTrailingViewAndSubtitle)
{
    auto *sw = new DVSwitchWidget(true, [](bool) {});
    // The padding is 8 beside a switch of either kind and 12 beside a plain label. A subtitle
    // brings the label case back to 8.
    EXPECT_EQ(place(new DVListTile("A", sw))->verticalPadding(), 8);
    auto *ex = new ExcludeSemanticsSwitch(true, [](bool) {});
    EXPECT_EQ(place(new DVListTile("A", ex))->verticalPadding(), 8);
    // This switch must expose no name of its own to accessibility tools, even inside a titled
    // tile.
    EXPECT_TRUE(ex->accessibleName().isEmpty());
    EXPECT_EQ(place(new DVListTile("A", new QLabel("on")))->verticalPadding(), 12);
    DVListTileOptions sub;
    sub.subTitle = "detail";
    EXPECT_EQ(place(new DVListTile("A", new QLabel("on"), sub))->verticalPadding(), 8);
}

TEST_F(OptionRowsTest, LongTrailingShowsItsArrowOnlyWithTrailingText)
{
    ListTileWithLongTrailingOptions plain;
    auto *none = place(new ListTileWithLongTrailing("Title", plain));
    EXPECT_EQ(none->arrow(), nullptr);
    ListTileWithLongTrailingOptions one;
    auto *chip = new QLabel("chip");
    // Both kinds of trailing content are set, to show which one is used: the chip is laid out, and
    // neither text nor arrow is created.
    one.trailingWidgets = { chip };
    one.trailingText = "ignored";
    auto *single = place(new ListTileWithLongTrailing("Title", one));
    EXPECT_EQ(single->arrow(), nullptr);
    EXPECT_EQ(single->trailingTextView(), nullptr) << "the views win over the text";
    single->resize(400, single->sizeHint().height());
    pumpEvents(1);
    // QRect::right() is the last column inside the rectangle, hence the extra 1. At a width of 400
    // the chip ends at 400 - 12 - 1 = 387.
    EXPECT_EQ(chip->geometry().right(), single->width() - 12 - 1) << "right-aligned against the side padding";
    ListTileWithLongTrailingOptions text;
    text.trailingText = "Text";
    auto *withText = place(new ListTileWithLongTrailing("Title", text));
    ASSERT_NE(withText->arrow(), nullptr);
    EXPECT_TRUE(withText->arrow()->style().isRight);
}

TEST_F(OptionRowsTest, InputClearButtonEmptiesTheFieldBeforeTheCallback)
{
    auto *controller = new TextEditingController("42.50", home);
    // A start value other than empty tells a callback that never ran from one that saw the emptied
    // field.
    QString seen = "unset";
    // The callback reads the controller while it runs, so it would see "42.50" if the field were
    // emptied only afterwards.
    auto *clear = place(new InputClearButton(
        controller, [&] { seen = controller->text(); }, "amount_clear"));
    tap(find<DVTappable>("amount_clear"));
    EXPECT_EQ(seen, "");
    EXPECT_EQ(controller->text(), "");
    (void)clear;
}

TEST_F(OptionRowsTest, OptionEditItemAppliesMoneyRulesOrTheLimitAndTrailingSpaces)
{
    struct Case {
        bool isMoney;
        int maxLength;
        QString typed;
        QString expected;
    };
    // A no-break space. The edit field puts it in place of a typed trailing space.
    const QString nb(QChar(0x00A0));
    // A length of 3 cuts "abcd" to "abc", and -1 sets no limit. Money ignores the caller's length
    // but stops after two decimals: the 5 of "12.345" is dropped, not rounded in.
    const std::vector<Case> cases = {
        { false, 3, "abcd", "abc" },
        { false, -1, "note ", "note" + nb },
        { true, 3, "1234", "1234" }, // money: no length limit of the caller
        { true, 500, "12.345", "12.34" },
    };
    for (const Case &c : cases) {
        auto *controller = new TextEditingController(QString(), home);
        OptionEditItemOptions o;
        o.controller = controller;
        o.isMoney = c.isMoney;
        o.maxLength = c.maxLength;
        o.semanticsIdentifier = "edit_field";
        auto *row = place(new OptionEditItem("Amount", o));
        QLineEdit *field = row->findChild<QLineEdit *>("edit_field");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Types key by key, so the rules are applied to each intermediate text and not just to the
        // finished one.
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(controller->text(), c.expected) << c.typed.toStdString();
        // Controller and field are compared separately, since a rule applied to only one of them
        // would let the two drift apart.
        EXPECT_EQ(field->text(), c.expected);
        delete row;
    }
}

TEST_F(OptionRowsTest, OptionEditItemRowTapFocusesAndDisabledCannotEdit)
{
    OptionEditItemOptions o;
    o.semanticsIdentifier = "remark_field";
    // Zero lines is raised to the smallest usable value, 1.
    o.maxLines = 0;
    o.showClear = true;
    o.tips = "Shown on the bill";
    auto *row = place(new OptionEditItem("Remark", o));
    EXPECT_EQ(row->effectiveMaxLines(), 1);
    ASSERT_NE(row->clearButton(), nullptr);
    ASSERT_NE(row->tipsLabel(), nullptr);
    host->activateWindow();
    // Clicks near the corner of the row and not on the field, so the focus has to be passed on by
    // the row.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
    pumpEvents(1);
    // Qt gives a widget focus only in the active window. Where the platform doesn't activate the
    // test window, the check passes without saying anything about focus.
    EXPECT_TRUE(row->field()->hasFocus() || !host->isActiveWindow());

    OptionEditItemOptions off;
    off.enabled = false;
    off.controller = new TextEditingController("fixed", home);
    auto *disabled = place(new OptionEditItem("Remark", off));
    EXPECT_FALSE(disabled->field()->isEnabled());
    // Asks for the Disabled colour group by name, because a palette keeps separate text colours
    // for each state.
    EXPECT_EQ(disabled->field()->palette().color(QPalette::Disabled, QPalette::Text),
        currentTheme().color(ColorRole::Disabled));
    QTest::keyClicks(disabled->field(), "x");
    EXPECT_EQ(off.controller->text(), "fixed");
}

TEST_F(OptionRowsTest, SwitchButtonReportsEveryTapAndMarksOnlyAValidSelection)
{
    std::vector<int> changes;
    auto *sw = place(new SwitchButton(
        { "Day", "Month", "Year" }, 1, [&](int i) { changes.push_back(i); }, "period"));
    tap(find<DVTappable>("period_0"));
    tap(find<DVTappable>("period_1"));
    // The last segment is reached by key instead of mouse and must report in the same way.
    QTest::keyClick(find<DVTappable>("period_2"), Qt::Key_Space);
    EXPECT_EQ(changes, std::vector<int>({ 0, 1, 2 })) << "a tap on the selected one reports too";
    EXPECT_TRUE(sw->segment(1)->isChecked()) << "the parent keeps the selection";
    EXPECT_EQ(sw->segment(1)->accessibleName(), "Month");
    // There are only segments 0 to 2, so index 7 selects nothing and must also clear the mark on
    // segment 1.
    sw->setSelectedIndex(7);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(sw->segment(i)->isChecked());
    // With no segments, index 0 is already out of range and yields null.
    auto *empty = place(new SwitchButton({}, 0, [](int) {}));
    EXPECT_EQ(empty->segment(0), nullptr);
}

TEST_F(OptionRowsTest, OptionGroupShowsItsBoldTitleOrItsOwnView)
{
    auto *g = place(new OptionGroup("Basics"));
    ASSERT_NE(g->titleLabel(), nullptr);
    EXPECT_EQ(g->titleLabel()->font().weight(), QFont::Bold);
    auto *custom = new QLabel("custom");
    auto *h = place(new OptionGroup(QString(), custom, new QLabel("more")));
    EXPECT_EQ(h->titleLabel(), nullptr);
    // The group takes the view as its direct child, and so owns it. No title label is made beside
    // it.
    EXPECT_EQ(custom->parentWidget(), h);
}
