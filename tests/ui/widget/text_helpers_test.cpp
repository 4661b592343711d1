/*
 * Checks two text helpers: one that puts a line edit's caret at the end on focus, and one that
 * turns $[key] templates into styled, tappable spans or a label. The focus test needs a real
 * window and an event loop, while the span test inspects returned values and the label's markup.
 */
#include "support/await.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/text/rich/rich_text_builder.h"
#include "ui/widget/text_editor_helper.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(TextEditorHelper, FocusPutsTheCaretAtTheEndWithNothingSelected)
{
    QLineEdit field;
    field.setText("1234");
    TextEditorHelper::resetSelectOnFocus(&field);
    field.show();
    field.activateWindow();
    for (Qt::FocusReason reason : { Qt::TabFocusReason, Qt::MouseFocusReason }) {
        // Dropping focus makes the next setFocus a real focus change, and caret position 1 makes
        // the expected 4 proof of a move.
        field.clearFocus();
        field.setCursorPosition(1);
        field.setFocus(reason);
        // Selecting everything stands in for what tabbing into a line edit does, which the helper
        // has to undo.
        if (reason == Qt::TabFocusReason)
            field.selectAll();
        pumpEvents(1);
        if (!field.hasFocus())
            GTEST_SKIP() << "the platform gives no focus here";
        // The caret moves after the focus event; a loaded machine gets there later.
        pumpUntil([&] { return field.cursorPosition() == 4 && !field.hasSelectedText(); }, 2000);
        EXPECT_EQ(field.cursorPosition(), 4) << int(reason);
        EXPECT_FALSE(field.hasSelectedText()) << int(reason);
    }
}

TEST(RichTextBuilder, PlaceholdersTakeTheirTextsStylesAndActions)
{
    const TextStyle bold { 14, 700, {} };
    int taps = 0;
    const RichTextBuilder::TapActions actions { { "mail", [&taps] { ++taps; } } };
    const auto spans = RichTextBuilder::spans(
        actions, { { "mail", bold } }, "Mail $[mail] now $[gone]$[]", { { "mail", "x" } });
    // The pieces are "Mail ", the mail text, " now ", an empty span for the unknown key, and the
    // literal "$[]".
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "Mail ");
    EXPECT_FALSE(spans[0].style);
    EXPECT_EQ(spans[1].text, "x");
    EXPECT_EQ(spans[1].style->weight, 700);
    EXPECT_EQ(spans[1].tapKey, "mail");
    EXPECT_EQ(spans[2].text, " now ");
    EXPECT_EQ(spans[3].text, "") << "a missing key shows nothing";
    EXPECT_TRUE(spans[3].tapKey.isEmpty());
    EXPECT_EQ(spans[4].text, "$[]") << "an empty bracket pair is no placeholder";
    QLabel *label = RichTextBuilder::build(actions, {}, "Mail $[mail] <b>", { { "mail", "x&y" } });
    EXPECT_TRUE(label->text().contains("x&amp;y"));
    EXPECT_TRUE(label->text().contains("&lt;b&gt;")) << "texts are escaped, never markup";
    // The link target is the placeholder's key, so activating "mail" runs the action stored under
    // it.
    emit label->linkActivated("mail");
    EXPECT_EQ(taps, 1);
    delete label;
}
