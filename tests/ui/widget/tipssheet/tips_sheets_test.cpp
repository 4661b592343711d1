/*
 * Exercises the tips sheets: numbered tips, icon tiles, a plain paragraph, and the optional cancel
 * and confirm buttons below them. Row tests paint through the list's own delegate into an image
 * and sample a pixel, while button tests compare widget positions or send input. One test shows
 * the sheet through the navigator, to tell what the buttons do from what the header's close button
 * does. The rest construct the sheet on the stack.
 */
#include "core/async/fire_and_forget.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/kit_fixture.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"
#include "ui/widget/tipssheet/simple_sheet_confirm_button_widget.h"
#include "ui/widget/tipssheet/simple_sheet_header_widget.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/widget/tipssheet/tile_tips_list_sheet.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {
// The image height comes from the delegate at width 360, the same width used for painting, so the
// row is drawn at the size it asks for.
QImage paintRow(ListSheetView *list, int row)
{
    QImage img(360, list->listDelegate()->row.height(row, 360), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    list->listDelegate()->row.paint(p, img.rect(), row);
    return img;
}

// Samples one pixel 6 left and 6 up from the circle's centre instead of the centre itself. The
// match is exact, so the white background does not count as a circle.
bool circleAt(const QImage &img)
{
    const QPoint c = ListItemWidget::circleRect(img.rect()).center();
    return img.pixelColor(c - QPoint(6, 6)) == currentTheme().text(TextRole::BodySmall).color;
}

using TipsTest = KitFixture;
} // namespace

TEST_F(TipsTest, IndexTipsAreNumberedFromOneAndAViewStandsBesideItsNumber)
{
    auto *view = new QLabel("custom tip");
    // A custom view has no tip text, so its accessible name supplies the words after the number in
    // the row's label.
    view->setAccessibleName("custom tip");
    BaseTipsListSheetOptions o;
    o.title = "How refunds work";
    IndexTipsListSheet sheet(o, { "First", "Second", IndexTip(view) });
    ListSheetView *list = sheet.list();
    ASSERT_EQ(list->model()->rowCount(), 3);
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
        labels << list->model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
        EXPECT_TRUE(circleAt(paintRow(list, i))) << i;
    }
    EXPECT_EQ(labels, QStringList({ "1，First", "2，Second", "3，custom tip" }));
    // The model row keeps its number and circle, while the view itself sits inside the widget set
    // on that row's index.
    QWidget *holder = list->indexWidget(list->model()->index(2, 0));
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->isAncestorOf(view));
}

TEST_F(TipsTest, TileTipsAreNeverNumbered)
{
    BaseTipsListSheetOptions o;
    o.title = "Members";
    // Samples the same spot as the numbered test, which must not have the circle's colour here.
    TileTipsListSheet sheet(o, { { "Owner", "Manages the book", "https://res.example/ic_book_owner.svg" } });
    EXPECT_FALSE(circleAt(paintRow(sheet.list(), 0)));
}

TEST_F(TipsTest, ButtonsFollowTheirTexts)
{
    struct Case {
        std::optional<QString> cancel, confirm;
        bool hasCancel, hasConfirm;
    };
    // The two texts treat empty differently. An empty cancel text gives no button, as if unset,
    // while an empty confirm text still gives a button with a blank label.
    const Case cases[] = {
        { std::nullopt, std::nullopt, false, false },
        { QString(), std::nullopt, false, false },
        { std::nullopt, QString(), false, true },
        { QString("Later"), QString("Go"), true, true },
    };
    for (const auto &c : cases) {
        BaseTipsListSheetOptions o;
        o.title = "Tips";
        o.cancelText = c.cancel;
        o.confirmText = c.confirm;
        IndexTipsListSheet sheet(o, { "only tip" });
        // Sizing the sheet to its own height for 360 keeps the layout from stretching or squeezing
        // the parts whose positions are compared below.
        sheet.resize(360, sheet.heightForWidth(360));
        sheet.show();
        EXPECT_EQ(sheet.cancelButton() != nullptr, c.hasCancel);
        EXPECT_EQ(sheet.confirmButton() != nullptr, c.hasConfirm);
        if (c.hasConfirm) {
            EXPECT_EQ(sheet.confirmButton()->label(), c.confirm.value_or(QString()));
        }
        // The safe-area spacer closes the column, below any button.
        auto *bottom = sheet.findChild<QWidget *>(QStringLiteral("tips_sheet_safe_area"));
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(bottom->height(), kSheetBottomSafeArea);
        if (c.hasConfirm) {
            // QRect's bottom is the last row inside the rectangle, so the spacer may start right
            // under the button.
            EXPECT_GE(bottom->y(), sheet.confirmButton()->geometry().bottom());
        }
        if (c.hasCancel && c.hasConfirm) {
            // Cancel above confirm, in the hint colour.
            EXPECT_LT(sheet.cancelButton()->y(), sheet.confirmButton()->y());
            EXPECT_EQ(sheet.cancelButton()->background(), currentTheme().color(ColorRole::Hint));
        }
        // Neither button: header, 12, the tips, 12 and the bottom inset.
        if (!c.hasCancel && !c.hasConfirm) {
            EXPECT_EQ(sheet.heightForWidth(360),
                sheet.header()->sizeHint().height() + 24 + sheet.list()->heightForWidth(360)
                    + kSheetBottomSafeArea);
        }
    }
}

TEST_F(TipsTest, ButtonsRunTheirCallbacksAndTheCloseButtonNeither)
{
    int confirms = 0, cancels = 0;
    BaseTipsListSheet *confirmedWith = nullptr;
    BaseTipsListSheetOptions o;
    o.title = "Reimbursement";
    o.cancelText = "Cancel";
    o.confirmText = "Open";
    // The callback receives the sheet it belongs to, so a handler can act on it; the pointer is
    // kept to check that it is this one.
    o.onConfirm = [&](BaseTipsListSheet *s) {
        ++confirms;
        confirmedWith = s;
    };
    o.onCancel = [&] { ++cancels; };
    auto *sheet = new IndexTipsListSheet(o, { "one", "two" });
    SheetOptions options;
    options.routeName = "tips";
    // The call is not awaited, so the test can go on to press buttons while the sheet is up.
    fireAndForget(showSheet(home, sheet, options), "test");
    QCoreApplication::processEvents();
    auto *confirm = find<SimpleSheetConfirmButtonWidget>("tips_sheet_confirm_button");
    auto *cancel = find<SimpleSheetConfirmButtonWidget>("tips_sheet_cancel_button");
    ASSERT_TRUE(confirm && cancel);
    // Confirm is pressed by mouse and cancel by key, so both ways of input are covered with one
    // press per button.
    tap(confirm);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(confirmedWith, sheet);
    EXPECT_EQ(cancels, 1);
    // The buttons do not close the sheet; the header's close button does.
    ASSERT_TRUE(nav->contains("tips"));
    tap(find("bottom_sheet_close_button"));
    pumpEvents(5);
    EXPECT_FALSE(nav->contains("tips"));
    // Both counts stay at 1: closing from the header is neither a confirm nor a cancel.
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 1);
}

TEST_F(TipsTest, ButtonsWithoutCallbacksStayEnabledAndTheBareButtonIsDisabled)
{
    BaseTipsListSheetOptions o;
    o.title = "Tips";
    o.cancelText = "Cancel";
    o.confirmText = "OK";
    // No callbacks and no tips: the sheet must still give enabled buttons, unlike the bare button
    // below, which is disabled when built with an empty callback.
    IndexTipsListSheet sheet(o, {});
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
    sheet.confirmButton()->click(); // nothing to run, nothing breaks
    SimpleSheetConfirmButtonWidget bare("Done", {});
    EXPECT_FALSE(bare.isEnabled());
    SimpleSheetConfirmButtonWidget tinted(
        "Done", [] {}, QColor(0xFFEB595E));
    // A colour passed to the constructor replaces the theme's raised button background, which the
    // bare button keeps.
    EXPECT_EQ(tinted.background(), QColor(0xFFEB595E));
    EXPECT_EQ(bare.background(), currentTheme().color(ColorRole::RaisedButtonBackground));
}

TEST_F(TipsTest, SimpleTipsSheetShowsItsTitleAndTheEscapedParagraph)
{
    SimpleTipsSheet sheet("About flags", "Use <b>flags</b> & notes\nto mark bills");
    EXPECT_EQ(sheet.titleLabel()->text(), "About flags");
    ASSERT_NE(sheet.paragraph(), nullptr);
    const QString html = sheet.paragraph()->text();
    // The break survives as a tag while the user's own tags are escaped, so newlines have to be
    // converted after escaping; the other order would show the break as text.
    EXPECT_TRUE(html.contains("&lt;b&gt;flags&lt;/b&gt; &amp; notes<br>to mark bills"));
    EXPECT_TRUE(html.contains("line-height:160%"));
    // The accessible name keeps the raw text, so no entities or tags are read aloud.
    EXPECT_EQ(sheet.paragraph()->accessibleName(), "Use <b>flags</b> & notes\nto mark bills");
}
